/*
 * Tests the offer wall and the forwarder behind its links: the version history, the tracking tag,
 * the contents of the entries and the addresses that are not opened. BuildScene sets up a popup
 * catalogue, a handler with two offers and a disabled game controller; tests show the wall through
 * the handler and click its entries, or call OpenLink directly. Results are read from the
 * fixture's opened addresses, analytics and log, and from linksOpened, which counts the
 * forwarder's signal. After a restart BuildScene has to run again, because the stored pointers
 * belong to the scene built last.
 */
#include "ServicesFixture.h"
#include "engine/anim/VideoPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"
#include "flow/Game.h"
#include "scene/PopupBuilder.h"
#include "scene/SceneAssembly.h"
#include "services/OfferForwarder.h"
#include "services/OfferView.h"
#include "services/OfferWallPopUpHandler.h"
#include "services/OfferWallView.h"
#include "services/VideoOfferDescriptor.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using zoo::OfferForwarder;
using zoo::OfferView;
using zoo::OfferWallPopUpHandler;
using zoo::OfferWallView;
using zoo::VideoOfferDescriptor;

// The first Range(1, 1000) after seeding with it is 417, the draw of the worked example.
constexpr std::uint64_t SeedDrawing417 = 342;

// In the link format, {0} takes the tracking tag and {1} the advertising id.
VideoOfferDescriptor Offer(const std::string& name, const std::string& trackingId,
                           const std::string& linkFormat = "https://offers.example/go?tag={0}&id={1}") {
    VideoOfferDescriptor offer;
    offer.productName = name;
    offer.linkFormat = linkFormat;
    offer.trackingId = trackingId;
    // Clip and texture are new objects for each offer, so comparing pointers can tell whether an
    // entry shows its own offer's media.
    offer.videoClip = std::make_shared<const engine::VideoClip>(name + " preview", 8, 8, 10.0f, 1.0f,
                                                                [](float, float u, float) {
                                                                    return engine::Color{u, 0, 0, 1};
                                                                });
    offer.renderTexture = std::make_shared<engine::RenderTexture>(name + " texture", 8, 8);
    return offer;
}

const zoo::SceneContent& Content() {
    // Loaded on the first call and then shared as constant data, so the content folder is read
    // once for all tests of this program run.
    static const zoo::SceneContent content =
        zoo::SceneContent::Load(std::filesystem::path(ZOO_SOURCE_DIR) / "content");
    return content;
}

class OfferWallTest : public zoo::testing::ServicesFixture {
protected:
    // The scene of one run: the popup catalogue with the offer wall (destroyed once hidden, so each
    // show after a hide is a fresh instance), its handler with two offers, and a game controller
    // that never starts, for its reward settings.
    void BuildScene() {
        {
            engine::Scene::BuildScope build(*scene);
            engine::GameObject& canvas = scene->CreateGameObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            catalogue = &scene->CreateGameObject("Popups", &canvas.GetTransform())
                             .AddComponent<engine::PopupCatalogue>();
            catalogue->Register("OfferWall", zoo::PopupTemplate(Content(), "OfferWall"),
                                engine::PopupSettings{true, 0.0f, 0.0f});
            handler = &scene->CreateGameObject("OfferWallPopUpHandler").AddComponent<OfferWallPopUpHandler>();
            handler->offerWall = {Offer("Sky Garden", "farm_offer"), Offer("Reef Town", "reef_offer")};
            game = &scene->CreateGameObject("Game").AddComponent<zoo::Game>();
        }
        // Switched off before a frame has run. The object itself stays, because the wall takes its
        // minutes and boxes from it.
        game->SetEnabled(false);
        // A second BuildScene replaces the connection in this member, so one opened link still
        // counts once, as the worked example expects after two builds.
        linkConnection = OfferForwarder::OnLinkOpened.AddScoped([this] { ++linksOpened; });
    }

    OfferWallView& LiveView() const {
        // The view belongs to the instance that is live now. After a hide it has to be fetched
        // again, since the old instance is destroyed.
        engine::Popup* popup = catalogue->FindLive("OfferWall");
        if (!popup) {
            throw std::logic_error("the offer wall is not live");
        }
        return *popup->GetGameObject().GetComponent<OfferWallView>();
    }

    std::vector<OfferView*> Entries() const {
        return LiveView().listRoot->GetGameObject().GetComponentsInChildren<OfferView>(true);
    }

    std::string Preference(std::string_view key) const {
        // The marker makes a key that was not stored look different from one stored as an empty
        // string.
        return application->GetPreferences().GetString(key, "<none>");
    }

    engine::PopupCatalogue* catalogue = nullptr;
    OfferWallPopUpHandler* handler = nullptr;
    zoo::Game* game = nullptr;
    int linksOpened = 0;
    // Declared after linksOpened and so destroyed before it: the callback is disconnected while
    // the counter it writes still exists.
    engine::ScopedConnection linkConnection;
};

TEST_F(OfferWallTest, VersionHistoryFollowsTheRuns) {
    struct Run {
        const char* version;
        const char* original;
        const char* previous;
        const char* current;
    };
    // First run, same version again, an update, the updated version again, a second update.
    const Run runs[] = {
        {"1.0", "1.0", "1.0", "1.0"}, {"1.0", "1.0", "1.0", "1.0"}, {"1.2", "1.0", "1.0", "1.2"},
        {"1.2", "1.0", "1.0", "1.2"}, {"1.3", "1.0", "1.2", "1.3"},
    };
    // The rows build on one another through the stored preferences and cannot be reordered.
    // Running 1.2 a second time leaves the previous version at 1.0; the step to 1.3 then moves it
    // to 1.2, while the original stays 1.0.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.version);
        StartApplication(run.version);
        BuildScene();
        const OfferForwarder& forwarder = OfferForwarder::Instance();
        EXPECT_EQ(forwarder.OriginalVersion(), run.original);
        EXPECT_EQ(forwarder.PreviousVersion(), run.previous);
        EXPECT_EQ(forwarder.CurrentVersion(), run.current);
        EXPECT_EQ(Preference("originalVersion"), run.original);
        EXPECT_EQ(Preference("previousVersion"), run.previous);
        EXPECT_EQ(Preference("currentVersion"), run.current);
    }
}

TEST_F(OfferWallTest, EachSceneGetsItsOwnForwarder) {
    BuildScene();
    OfferForwarder& first = OfferForwarder::Instance();
    // The next scene is built while the first still stands.
    auto next = std::make_unique<engine::Scene>();
    // Has to pick the scene made last, `next`, although the first one still exists.
    OfferForwarder::Prepare();
    OfferForwarder& second = OfferForwarder::Instance();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(&second.GetScene(), next.get());
    EXPECT_EQ(second.CurrentVersion(), "1.0");
    next.reset();
}

TEST_F(OfferWallTest, WorkedExampleTagAndAddress) {
    StartApplication("1.0", true, "Sky Garden");
    BuildScene();
    // The first start leaves 1.0 in the preferences, so this one has 1.0 as its original version
    // and 1.2 as its current one, the two versions in the tag.
    StartApplication("1.2", true, "Sky Garden");
    BuildScene();
    // The advertising id is not asked for until these frames have run, and it has to be there
    // before the click puts it into the address.
    runner->RunFrames(2);
    const std::string gaid = OfferForwarder::Instance().GAID();
    ASSERT_FALSE(gaid.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "advertisingId " + gaid + " True "));

    handler->ShowPopUp();
    // Tries the seed on a separate generator. If the random sequence changes, the test stops here
    // and points to the constant instead of failing on a long address.
    ASSERT_EQ(engine::Random(SeedDrawing417).Range(1, 1000), 417);
    // Seeded right before the click, after the wall is up, so that draws made while showing it
    // cannot use up the 417.
    engine::Random::Shared().Seed(SeedDrawing417);
    Entries().at(0)->button->OnClick.Raise();

    // The application name "Sky Garden" loses its space and capitals; then come original version,
    // current version, medium, source, tracking id and the drawn number.
    const std::string tag = "skygarden-cohort:1.0-current:1.2-video-offerwall-farm_offer-417";
    EXPECT_TRUE(log.Contains(LogLevel::Plain, tag));
    EXPECT_EQ(OpenedAddresses(),
              std::vector<std::string>{"https://offers.example/go?tag=" + tag + "&id=" + gaid});
    EXPECT_EQ(analytics.Count("OpenLink:farm_offer"), 1);
    EXPECT_EQ(linksOpened, 1);
}

TEST_F(OfferWallTest, SourceIsLowerCasedAndTheOtherPartsCopied) {
    BuildScene();
    // Just the third argument changes: "OfferWall" becomes "offerwall", while "Video" and
    // "Farm_Offer" keep their capitals.
    OfferForwarder::OpenLink("https://offers.example/{0}", "Video", "OfferWall", "Farm_Offer");
    ASSERT_EQ(OpenedAddresses().size(), 1U);
    EXPECT_NE(OpenedAddresses()[0].find(
                  "https://offers.example/zooisles-cohort:1.0-current:1.0-Video-offerwall-Farm_Offer-"),
              std::string::npos)
        << OpenedAddresses()[0];
}

TEST_F(OfferWallTest, RandomPartStaysWithinOneTo999) {
    BuildScene();
    // Keeps thousands of log lines out of the test output. It is a global switch, so it is turned
    // back on after the loop.
    engine::Log::SetStderrEnabled(false);
    engine::Random::Shared().Seed(20261220);
    int lowest = 1000;
    int highest = 0;
    for (int i = 0; i < 8000; ++i) {
        OfferForwarder::OpenLink("https://offers.example/{0}", "video", "offerwall", "t");
        const std::string& address = OpenedAddresses().back();
        // The tag ends the address in this format, so the text after the last hyphen is the random
        // number.
        const int r = std::stoi(address.substr(address.rfind('-') + 1));
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    engine::Log::SetStderrEnabled(true);
    // Both ends have to be drawn, so this checks that 1 and 999 are included and not just that the
    // bounds hold. The starting values 1000 and 0 lie outside the range and cannot pass by
    // themselves.
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 999);
}

TEST_F(OfferWallTest, WallShowsThePromiseAndTheOffers) {
    BuildScene();
    handler->ShowPopUp();
    OfferWallView& view = LiveView();
    EXPECT_EQ(view.title->Text(), "Install\nPlay 5 minutes\n<size=72><color=#EF4B4B>GET 30 BOXES");
    // The two line breaks give three lines; the size and colour markup adds none.
    EXPECT_EQ(view.title->LineCount(), 3);
    const std::vector<OfferView*> entries = Entries();
    ASSERT_EQ(entries.size(), 2U);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VideoOfferDescriptor& offer = handler->offerWall[i];
        EXPECT_EQ(entries[i]->title->Text(), offer.productName);
        EXPECT_EQ(entries[i]->description->Text(), "Play 5 minutes, <color=#EF4B4B>GET 30 BOXES");
        // The image shows the same texture that the player draws into, which is how the preview
        // becomes visible.
        EXPECT_EQ(entries[i]->renderImage->Texture(), offer.renderTexture.get());
        EXPECT_EQ(entries[i]->videoPlayer->TargetTexture(), offer.renderTexture.get());
        EXPECT_EQ(entries[i]->videoPlayer->Clip(), offer.videoClip.get());
    }
}

TEST_F(OfferWallTest, PromiseFollowsTheControllersSettings) {
    BuildScene();
    // Both settings go in before the wall is shown, and title and entries have to agree on them.
    game->SetOfferwallReward(12);
    game->SetWaitTimeToReward(3);
    handler->ShowPopUp();
    EXPECT_EQ(LiveView().title->Text(), "Install\nPlay 3 minutes\n<size=72><color=#EF4B4B>GET 12 BOXES");
    EXPECT_EQ(Entries().at(1)->description->Text(), "Play 3 minutes, <color=#EF4B4B>GET 12 BOXES");
}

TEST_F(OfferWallTest, EntriesAreBuiltOncePerPopupInstance) {
    BuildScene();
    handler->ShowPopUp();
    // Showing a wall that is already up must not add its entries again, which would make four.
    handler->ShowPopUp();
    EXPECT_EQ(Entries().size(), 2U);

    // Hidden and destroyed at the end of the frame: the next show brings a fresh instance.
    handler->HidePopUp();
    runner->RunFrames(2);
    handler->ShowPopUp();
    EXPECT_EQ(Entries().size(), 2U);

    // Shown again before the end of the frame that hid it, while the old instance still lingers.
    engine::Popup* old = catalogue->FindLive("OfferWall");
    handler->HidePopUp();
    handler->ShowPopUp();
    // The old instance has not been destroyed yet, so its address cannot have been reused and a
    // different pointer proves a new popup. `old` is compared and not dereferenced.
    EXPECT_NE(catalogue->FindLive("OfferWall"), old);
    EXPECT_EQ(Entries().size(), 2U);
}

TEST_F(OfferWallTest, EitherButtonOfAnEntryOpensItsLink) {
    BuildScene();
    handler->ShowPopUp();
    const std::vector<OfferView*> entries = Entries();
    // Both buttons lead to the same offer, and the two clicks count as two links, two events and
    // two signals.
    entries.at(1)->button->OnClick.Raise();
    entries.at(1)->videoButton->OnClick.Raise();
    ASSERT_EQ(OpenedAddresses().size(), 2U);
    for (const std::string& address : OpenedAddresses()) {
        EXPECT_NE(address.find("-video-offerwall-reef_offer-"), std::string::npos) << address;
    }
    EXPECT_EQ(analytics.Count("OpenLink:reef_offer"), 2);
    EXPECT_EQ(linksOpened, 2);
}

TEST_F(OfferWallTest, AddressThatIsNoWebAddressIsNotOpenedButTheRewardIsScheduled) {
    BuildScene();
    // An option for the opener program followed by a shell command: neither may take effect.
    OfferForwarder::OpenLink("--help {0};touch pwned", "video", "offerwall", "odd_offer");
    EXPECT_TRUE(OpenedAddresses().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "--help"));
    // The signal is raised although nothing was opened, and it is what the reward depends on.
    EXPECT_EQ(linksOpened, 1);
}

TEST_F(OfferWallTest, BadLinkFormatNamesTheOfferAndOpensNothing) {
    BuildScene();
    try {
        // There are values for {0} and {1} alone, so {2} cannot be filled in. The error comes
        // before the signal, so in contrast to a refused address no reward follows.
        OfferForwarder::OpenLink("https://offers.example/{2}", "video", "offerwall", "broken_offer");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("broken_offer"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(OpenedAddresses().empty());
    EXPECT_EQ(linksOpened, 0);
}

} // namespace
