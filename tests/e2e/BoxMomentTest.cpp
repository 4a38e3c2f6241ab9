// The moment a box opens, played on the real scene: what the banner says and how the opened box
// leaves room around the animal and its Claim.

#include "Screenshot.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/base/TimeSpan.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "platform/DeveloperConsole.h"
#include "render/DrawList.h"
#include "render/UiPass.h"
#include "state/Animal.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/OpenBoxView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zoo::GameData;
using zoo::test::TestScene;

// Searches root by root and returns the first match, hidden objects included: the tests ask for
// buttons and icons that are not showing. A missing name throws, which fails the test with the
// name in the message.
engine::GameObject& Named(zoo::GameSession& session, const std::string& name) {
    for (engine::GameObject* root : session.Scene().Scene().RootObjects()) {
        if (engine::Transform* found = root->GetTransform().FindDeep(name)) {
            return found->GetGameObject();
        }
    }
    throw std::runtime_error("the scene has no \"" + name + "\"");
}

std::string TextOf(zoo::GameSession& session, const std::string& name) {
    // Both a missing object and one without a label throw, so a wrong name in a test can't be
    // taken for an empty text.
    const auto* label = Named(session, name).GetComponent<engine::TextLabel>();
    if (!label) {
        throw std::runtime_error("\"" + name + "\" is not a text label");
    }
    return label->Text();
}

// The object must have a RectTransform; the result is in screen pixels, so objects under different
// parents can be compared.
engine::Rect ScreenRect(zoo::GameSession& session, const std::string& name) {
    return Named(session, name).GetComponent<engine::RectTransform>()->ScreenRect();
}

// True only when the two share some area. Touching edges don't count: with a from 0 to 10 and b
// starting at 10, b.x < a.x + a.width is false. A rectangle without width or height overlaps
// nothing.
bool Overlap(engine::Rect a, engine::Rect b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What FollowFlight saw. The starting values are those of a failure: an icon that never flies
// keeps a distance far above the 12 pixels the tests allow.
struct Landing {
    bool flew = false;
    // From the icon's centre on its last frame in the air to the counter's centre, in pixels.
    float distance = 1e9f;
    // Read on the frame the icon disappears; stays false if it never flew or was still in the air
    // when time ran out.
    bool pulsed = false;
};

// Runs frames until the icon has flown and landed, or `seconds` have passed. A `picture` name keeps
// a screenshot of the icon a sixth of a second into its flight.
Landing FollowFlight(zoo::GameSession& session, const std::string& icon, const std::string& counter,
                     float seconds, const std::string& picture = "") {
    Landing landing;
    int framesInAir = 0;
    engine::GameObject& flying = Named(session, icon);
    engine::GameObject& target = Named(session, counter);
    // Counts frames at 60 to the second, so 2 seconds are at most 120 frames.
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        session.Runner().RunFrame();
        if (flying.ActiveInHierarchy()) {
            landing.flew = true;
            const engine::Vector2 at = flying.GetComponent<engine::RectTransform>()->ScreenRect().Center();
            const engine::Vector2 to = target.GetComponent<engine::RectTransform>()->ScreenRect().Center();
            // Overwritten on each frame in the air, so the value left at the end is that of the
            // last frame before landing. The counter is measured anew each time, in case it moves
            // as well.
            landing.distance = std::hypot(at.x - to.x, at.y - to.y);
            if (++framesInAir == 10 && !picture.empty()) {
                zoo::test::KeepScreenshot(session, picture);
            }
        } else if (landing.flew) {
            // An icon that has flown and is now hidden has landed. The pulse is asked for on this
            // very frame, because it has to start with the landing.
            landing.pulsed = target.GetComponent<engine::FeedbackEffect>()->IsPlaying();
            break;
        }
    }
    return landing;
}

struct WindowSize {
    int width, height;
};

// A session played through a script, then turned to a window of that size for one frame.
zoo::GameSession& PlayedAt(TestScene& driver, const std::string& script, WindowSize size) {
    EXPECT_TRUE(driver.Play(script));
    zoo::GameSession& session = driver.Session();
    session.Resize(size.width, size.height);
    session.Runner().RunFrame();
    return session;
}

// Five animals on the first island and no food, the lessons over: the next box is food.
void SaveFiveAnimalsAndNoFood(TestScene& driver) {
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        int placed = 0;
        for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
            for (int i = 0; i < 2 && placed < 5; ++i, ++placed) {
                enclosure->AddAnimal();
            }
        }
    });
}

} // namespace

TEST(BoxMoment, EveryGainFliesIntoItsCounterWhichPulses) {
    TestScene driver(zoo::test::ForScripts());
    SaveFiveAnimalsAndNoFood(driver);
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(2);

    driver.Tap("box");
    session.Runner().RunFor(2);
    driver.Tap("claim");
    const Landing can = FollowFlight(session, "FlyingCan", "FoodIcon", 2, "claim-flies-to-counter");
    EXPECT_TRUE(can.flew);
    EXPECT_LT(can.distance, 12) << "the can lands on the food counter";
    EXPECT_TRUE(can.pulsed);

    // An animal's claim zooms into its enclosure, where the top bar is away: its icon flies once the
    // player is back on the island.
    bool animal = false;
    for (int box = 0; box < 20 && !animal; ++box) {
        driver.Tap("box");
        session.Runner().RunFor(2);
        animal = !Named(session, "WatchButton").ActiveInHierarchy();
        driver.Tap("claim");
        session.Runner().RunFor(animal ? 3 : 1);
    }
    ASSERT_TRUE(animal) << "no animal box came";
    EXPECT_FALSE(Named(session, "FlyingAnimal").ActiveInHierarchy()) << "nothing flies to a hidden bar";
    driver.Tap("leave");
    const Landing star = FollowFlight(session, "FlyingAnimal", "IslandIcon", 3);
    EXPECT_TRUE(star.flew);
    EXPECT_LT(star.distance, 12) << "the animal's icon lands on the island's counter";
    EXPECT_TRUE(star.pulsed);

    // Boxes from the developer console land on the box counter.
    session.Console().Execute("Boxes");
    const Landing box = FollowFlight(session, "FlyingBox", "Counter", 2);
    EXPECT_TRUE(box.flew);
    EXPECT_LT(box.distance, 12) << "the box lands on the box counter";
    EXPECT_TRUE(box.pulsed);
}

TEST(BoxMoment, AMealShowsOnTheAnimalAndDrainingDoesNot) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.CurrentFoodCount = 2;
        game.GetEnclosuresByAnimal(zoo::AnimalKind::Zebra)->AddAnimal();
    });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(1);
    zoo::AnimalView* zebra = nullptr;
    for (zoo::AnimalView* view : session.Scene().Scene().FindObjectsOfType<zoo::AnimalView>()) {
        if (view->animalKind == zoo::AnimalKind::Zebra && view->id == 0) {
            zebra = view;
        }
    }
    ASSERT_NE(zebra, nullptr);
    ASSERT_NE(zebra->Cheer(), nullptr);

    // Half a day goes by: the bar drains, and the animal does not cheer for that.
    session.Clock()->Advance(engine::TimeSpan::FromHours(12));
    session.Runner().RunFor(1);
    EXPECT_FALSE(zebra->Cheer()->IsPlaying());
    driver.Tap("enclosure:Zebra");
    session.Runner().RunFor(3);
    EXPECT_FALSE(zebra->Cheer()->IsPlaying());

    driver.Tap("feed:Zebra:0");
    session.Runner().RunFor(0.1f);
    EXPECT_EQ(session.Query("health", {"Zebra", "0"}), "1");
    EXPECT_TRUE(zebra->Cheer()->IsPlaying()) << "the fed zebra squashes with joy";
    EXPECT_TRUE(zebra->Heal()->ActiveInHierarchy()) << "and sparkles";
}

TEST(BoxMoment, TheCompletionCardsCelebrateWithMovingConfettiAndOneBigButton) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(1);
    for (const char* name : {"EnclosureCompleted", "IslandCompleted"}) {
        SCOPED_TRACE(name);
        engine::Popup* popup = engine::PopupCatalogue::Current().Get(name);
        ASSERT_NE(popup, nullptr);
        popup->Show(true);
        session.Runner().RunFor(0.5f);
        engine::Transform* found = popup->GetGameObject().GetTransform().FindDeep("Confetti");
        ASSERT_NE(found, nullptr);
        engine::GameObject& confetti = found->GetGameObject();
        const auto pieces = [&] {
            std::vector<engine::Vector2> at;
            for (engine::Transform* piece : confetti.GetTransform().Children()) {
                at.push_back(
                    piece->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center());
            }
            return at;
        };
        const auto before = pieces();
        session.Runner().RunFor(0.5f);
        const auto after = pieces();
        ASSERT_GE(before.size(), 8U);
        int moved = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            moved += std::hypot(after[i].x - before[i].x, after[i].y - before[i].y) > 20 ? 1 : 0;
        }
        EXPECT_EQ(moved, static_cast<int>(before.size())) << "every piece of confetti moves";

        const auto buttons = popup->GetGameObject().GetComponentsInChildren<engine::Button>(false);
        ASSERT_EQ(buttons.size(), 1U) << "one button";
        const engine::Rect big =
            buttons[0]->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(big.width, 300) << "a big one";
        EXPECT_GE(big.height, 80);
        popup->Hide(true);
        session.Runner().RunFor(1);
    }
}

// Filling an enclosure in play: the third animal's claim brings the celebration card.
TEST(BoxMoment, TheThirdAnimalOfAnEnclosureBringsItsCelebration) {
    TestScene driver(zoo::test::ForScripts());
    // Two of every animal on the first island, and food in stock: the next animal fills its enclosure.
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.CurrentFoodCount = 3;
        for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
            enclosure->AddAnimal();
            enclosure->AddAnimal();
        }
    });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(2);

    bool celebrated = false;
    for (int box = 0; box < 20 && !celebrated; ++box) {
        driver.Tap("box");
        session.Runner().RunFor(2);
        const bool animal = !Named(session, "WatchButton").ActiveInHierarchy();
        driver.Tap("claim");
        for (int frame = 0; frame < 4 * 60 && !celebrated; ++frame) {
            session.Runner().RunFrame();
            celebrated = session.Query("popup", {"EnclosureCompleted"}) == "visible";
        }
        if (animal && !celebrated) {
            driver.Tap("leave");
            session.Runner().RunFor(2);
        }
    }
    ASSERT_TRUE(celebrated) << "no enclosure was filled";
    session.Runner().RunFor(0.8f);
    zoo::test::KeepScreenshot(session, "enclosure-completed");

    // The card holds its title, picture, two-line name, count, line and button apart.
    engine::GameObject& card =
        Named(session, "EnclosureCompleted").GetTransform().FindDeep("Card")->GetGameObject();
    const engine::Rect outline = card.GetComponent<engine::RectTransform>()->ScreenRect();
    std::vector<engine::GameObject*> parts;
    for (engine::Transform* child : card.GetTransform().Children()) {
        if (child->GetGameObject().Name() != "Confetti") {
            parts.push_back(&child->GetGameObject());
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const engine::Rect a = parts[i]->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_TRUE(a.y >= outline.y && a.y + a.height <= outline.y + outline.height)
            << parts[i]->Name() << " leaves the card";
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(Overlap(a, parts[j]->GetComponent<engine::RectTransform>()->ScreenRect()))
                << parts[i]->Name() << " runs into " << parts[j]->Name();
        }
    }
}

TEST(BoxMoment, TheBannerNamesTheAnimalAndItsEnclosureProgress) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("box-moment-intro.script"));
    zoo::GameSession& session = driver.Session();
    // The first box of a new game is always a zebra, the first of its enclosure.
    EXPECT_EQ(TextOf(session, "BannerTitle"), "New friend: Zebra");
    EXPECT_EQ(TextOf(session, "BannerProgress"), "Zebra enclosure 1/3");

    // Later boxes draw their enclosure; the banner follows the one drawn, counting the newcomer.
    driver.Tap("claim");
    session.Runner().RunFor(3);
    driver.Tap("leave");
    session.Runner().RunFor(3);
    driver.Tap("next");
    session.Runner().RunFor(2);
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        driver.Tap("box");
        session.Runner().RunFor(2);
        const zoo::AnimalKind kind = zoo::EnclosureCameraHandler::Instance->ChosenAnimal();
        const zoo::EnclosureData* enclosure = zoo::Game::Instance->Data().GetEnclosuresByAnimal(kind);
        ASSERT_NE(enclosure, nullptr);
        std::string name;
        for (const zoo::Animal& animal : zoo::Game::Instance->animalDescriptors) {
            if (animal.AnimalKind() == kind) {
                name = animal.Name();
            }
        }
        EXPECT_EQ(TextOf(session, "BannerTitle"), "New friend: " + name);
        EXPECT_EQ(TextOf(session, "BannerProgress"), name + " enclosure " +
                                                         std::to_string(enclosure->NumAnimals() + 1) + "/" +
                                                         std::to_string(enclosure->MaxNumAnimals()));
        driver.Tap("claim");
        session.Runner().RunFor(3);
        driver.Tap("leave");
        session.Runner().RunFor(2);
    }
}

TEST(BoxMoment, AFoodBoxShowsTheCanWithWatchBesideClaimClearOfTheCounter) {
    struct Case {
        int step;
        int food;
        const char* says;
    };
    // Only a game before the lesson has never had a can: the lesson starts with the first and spends it.
    for (const Case c : {Case{0, 0, "Your first can"}, Case{8, 0, "1 can in your pantry"},
                         Case{8, 4, "5 cans in your pantry"}}) {
        SCOPED_TRACE(c.says);
        TestScene driver(zoo::test::ForScripts());
        // Five animals on the first island: with no food held its next box is food; with food held a
        // seeded draw decides, so the case with food plays until a food box comes.
        driver.WriteSave([&](GameData& game) {
            game.TutorialStep = c.step;
            game.CurrentFoodCount = c.food;
            int placed = 0;
            for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
                for (int i = 0; i < 2 && placed < 5; ++i, ++placed) {
                    enclosure->AddAnimal();
                }
            }
        });
        zoo::GameSession& session = driver.Session();
        session.Start();
        session.Runner().RunFor(2);
        bool food = false;
        for (int box = 0; box < 20 && !food; ++box) {
            driver.Tap("box");
            session.Runner().RunFor(2);
            food = Named(session, "WatchButton").ActiveInHierarchy();
            if (!food) {
                driver.Tap("claim");
                session.Runner().RunFor(3);
                driver.Tap("leave");
                session.Runner().RunFor(2);
            }
        }
        ASSERT_TRUE(food) << "no food box came";
        EXPECT_EQ(TextOf(session, "BannerTitle"), "Yummy: a can of food");
        EXPECT_EQ(TextOf(session, "BannerProgress"), c.says);

        const engine::Rect claim = ScreenRect(session, "ClaimButton");
        const engine::Rect watch = ScreenRect(session, "WatchButton");
        const engine::Rect counter = ScreenRect(session, "Counter");
        EXPECT_FALSE(Overlap(claim, watch));
        EXPECT_NEAR(claim.y, watch.y, 1) << "Watch stands beside Claim";
        EXPECT_FALSE(Overlap(claim, counter));
        EXPECT_FALSE(Overlap(watch, counter));
        // The refill pill steps aside while the box is open, so nothing sits between can and Claim.
        const engine::Rect pill = ScreenRect(session, "TimerRoot");
        EXPECT_FALSE(Overlap(pill, ScreenRect(session, "Stage")) || Overlap(pill, claim))
            << "pill " << pill.x << "," << pill.y << " " << pill.width << "x" << pill.height;
    }
}

namespace {

// The lines the UI pass lays the banner's title out on, as their tops in pixels.
std::vector<float> TitleLines(zoo::GameSession& session) {
    const render::ApproximateTextMeasurer measurer;
    render::DrawList list;
    render::UiPass(measurer).Build(session.Scene().Scene(), static_cast<float>(session.Options().height),
                                   list);
    // The enclosure signs say "Zebra" too, at another size.
    float size = 0;
    for (const render::DrawCommand& command : list.Commands()) {
        if (command.kind == render::DrawCommand::Kind::Text && command.text == "New ") {
            size = command.size;
        }
    }
    std::vector<float> tops;
    for (const render::DrawCommand& command : list.Commands()) {
        if (command.kind == render::DrawCommand::Kind::Text && command.size == size &&
            (command.text == "New " || command.text == "friend: " || command.text == "Zebra") &&
            std::find(tops.begin(), tops.end(), command.y) == tops.end()) {
            tops.push_back(command.y);
        }
    }
    return tops;
}

} // namespace

TEST(BoxMoment, TheBannerGrowsWithItsTitleOnOneLine) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("box-moment-guide.script"));
    zoo::GameSession& session = driver.Session();
    driver.Tap("box");
    bool shown = false;
    for (int frame = 0; frame < 90; ++frame) {
        session.Runner().RunFrame();
        const std::vector<float> lines = TitleLines(session);
        shown = shown || !lines.empty();
        EXPECT_LE(lines.size(), 1U) << "\"New friend: Zebra\" wraps " << frame << " frames after the tap";
    }
    EXPECT_TRUE(shown) << "the title was never drawn";
}

// Wherever the box fades in under the guide's lines, a tap on it opens it as soon as the player can
// see it, not only once the fade has ended.
TEST(BoxMoment, ATapOnTheBoxOpensItOnceItIsMostlyVisible) {
    for (const char* script : {"box-moment-line0.script", "box-moment-line2.script"}) {
        SCOPED_TRACE(script);
        TestScene driver(zoo::test::ForScripts());
        ASSERT_TRUE(driver.Play(script));
        zoo::GameSession& session = driver.Session();
        const engine::CanvasGroup& overlay = *zoo::CanvasOpenBoxView::Instance->canvasGroup;
        // The guide's "next" brings the box back, at once or with a fade.
        for (int line = 0; line < 2 && overlay.Alpha() < 1; ++line) {
            driver.Tap("next");
            for (int frame = 0; frame < 120 && overlay.Alpha() < 0.6f; ++frame) {
                session.Runner().RunFrame();
            }
            if (overlay.Alpha() >= 0.6f) {
                break;
            }
        }
        ASSERT_GE(overlay.Alpha(), 0.6f) << "the box never came";
        const std::string boxes = session.Query("boxes", {});
        driver.Tap("box");
        session.Runner().RunFrame();
        EXPECT_NE(session.Query("boxes", {}), boxes)
            << "the tap on a box at alpha " << overlay.Alpha() << " was dropped";
    }
}

// The guide asks for a tap on the box only once the box is there, with the pointer on it.
TEST(BoxMoment, TheGuideAsksForATapWithTheBoxShownAndPointedAt) {
    for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{390, 844}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestScene driver(zoo::test::ForScripts());
        zoo::GameSession& session = PlayedAt(driver, "box-moment-line0.script", size);
        driver.Tap("next");
        for (int frame = 0; frame < 120 && session.Query("dialogue", {}).empty(); ++frame) {
            session.Runner().RunFrame();
        }
        ASSERT_EQ(session.Query("dialogue", {}).rfind("Tap", 0), 0U) << session.Query("dialogue", {});
        EXPECT_GE(zoo::CanvasOpenBoxView::Instance->canvasGroup->Alpha(), 0.5f) << "the box is hardly there";
        ASSERT_TRUE(session.Locate("box").point) << session.Locate("box").problem;
        ASSERT_TRUE(Named(session, "Pointer").ActiveInHierarchy()) << "nothing points at the box";
        const engine::Rect box = ScreenRect(session, "BoxButton");
        const engine::Rect pointer = ScreenRect(session, "Pointer");
        // The arrow's tip is the bottom of its graphic: over the box's middle, just above the box and
        // the refill pill on it, hiding neither.
        const engine::Rect pill = ScreenRect(session, "TimerRoot");
        const float top =
            std::max(box.y + box.height,
                     Named(session, "TimerRoot").ActiveInHierarchy() ? pill.y + pill.height : 0.0f);
        EXPECT_NEAR(pointer.Center().x, box.Center().x, box.width / 2);
        EXPECT_GE(pointer.y, top - 1);
        EXPECT_LE(pointer.y, top + 40);

        // The box answers the line as "next" would: the guide steps aside and the pointer goes.
        driver.Tap("box");
        session.Runner().RunFor(1);
        EXPECT_EQ(session.Query("boxes", {}), "29");
        EXPECT_FALSE(Named(session, "Pointer").ActiveInHierarchy());
        EXPECT_FALSE(
            Named(session, "DialogueBox").GetTransform().Find("Panel")->GetGameObject().ActiveInHierarchy());
    }
}

// Every corner of the shown animal's pieces, in the pixels of the stage camera's picture.
bool AnimalWhollyInPicture(zoo::GameSession& session, std::string& where) {
    const auto* opener = session.Scene().Scene().FindObjectOfType<zoo::OpenBoxView>();
    const engine::Camera* camera = Named(session, "StageCamera").GetComponent<engine::Camera>();
    if (!opener || !opener->CurrentAnimal() || !camera) {
        where = "no animal on the stage";
        return false;
    }
    for (const engine::MeshRenderer* piece :
         opener->CurrentAnimal()->GetComponentsInChildren<engine::MeshRenderer>(false)) {
        const engine::Mesh& mesh = piece->GetMesh();
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vector3 local{corner & 1 ? mesh.BoundsMax.x : mesh.BoundsMin.x,
                                        corner & 2 ? mesh.BoundsMax.y : mesh.BoundsMin.y,
                                        corner & 4 ? mesh.BoundsMax.z : mesh.BoundsMin.z};
            const engine::Vector3 at = camera->WorldToScreenPoint(piece->WorldMatrix().MultiplyPoint(local));
            if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(camera->PixelWidth()) ||
                at.y > static_cast<float>(camera->PixelHeight())) {
                where = piece->GetGameObject().Name() + " at " + std::to_string(at.x) + ", " +
                        std::to_string(at.y);
                return false;
            }
        }
    }
    return true;
}

// While the first box opens, the heading keeps clear of the top bar and the animal stays whole in
// its picture, which keeps clear of the bar too.
TEST(BoxMoment, TheOpenedBoxShowsItsHeadingAndTheWholeAnimalClearOfTheTopBar) {
    for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{844, 390}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestScene driver(zoo::test::ForScripts());
        zoo::GameSession& session = PlayedAt(driver, "box-moment-guide.script", size);
        driver.Tap("box");
        bool whole = true;
        for (int frame = 0; frame < 100 && whole; ++frame) {
            session.Runner().RunFrame();
            if (!Named(session, "Stage").ActiveInHierarchy()) {
                continue;
            }
            const engine::Rect bar = ScreenRect(session, "TopBar");
            EXPECT_FALSE(Overlap(ScreenRect(session, "Title"), bar)) << "frame " << frame;
            EXPECT_FALSE(Overlap(ScreenRect(session, "Stage"), bar)) << "frame " << frame;
            std::string where;
            whole = AnimalWhollyInPicture(session, where);
            EXPECT_TRUE(whole) << "frame " << frame << ": " << where << " leaves the picture";
        }
    }
}

// The picture holds every species whole, the tallest too, from the lid's pop to rest.
TEST(BoxMoment, EverySpeciesStaysWholeInTheOpenedBoxsPicture) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("box-moment-guide.script"));
    zoo::GameSession& session = driver.Session();
    auto* opener = session.Scene().Scene().FindObjectOfType<zoo::OpenBoxView>();
    ASSERT_NE(opener, nullptr);
    for (const zoo::Animal& animal : zoo::Game::Instance->animalDescriptors) {
        SCOPED_TRACE(animal.Name());
        // Shown as the model's box would show it; the closed controls let the lid pop again.
        opener->boxUIAnimator->SetBool("Opening", false);
        session.Runner().RunFor(0.2f);
        opener->OpenBox(animal);
        bool whole = true;
        for (int frame = 0; frame < 80 && whole; ++frame) {
            session.Runner().RunFrame();
            std::string where;
            whole = AnimalWhollyInPicture(session, where);
            EXPECT_TRUE(whole) << "frame " << frame << ": " << where << " leaves the picture";
        }
    }
}

// The box gives under the finger: squashed while pressed, opened when let go.
TEST(BoxMoment, ThePressedBoxSquashesUnderTheFinger) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("box-moment-guide.script"));
    zoo::GameSession& session = driver.Session();
    const auto box = session.Locate("box");
    ASSERT_TRUE(box.point) << box.problem;
    const engine::Transform& look = Named(session, "BoxButton").GetTransform();
    session.Press(*box.point);
    session.Runner().RunFor(0.15f);
    zoo::test::KeepScreenshot(session, "box-pressed");
    EXPECT_LT(look.LocalScale().y, 0.95f) << "the box stands tall under the finger";
    EXPECT_GT(look.LocalScale().x, look.LocalScale().y);
    session.Release(*box.point);
    session.Runner().RunFor(0.5f);
    EXPECT_EQ(session.Query("boxes", {}), "29");
}

// The video's extra can is celebrated: its gain bursts out of the food counter as "+2"; a single can
// lands without one.
TEST(BoxMoment, TheVideosDoubleFoodBurstsOutOfTheFoodCounter) {
    struct Case {
        const char* claim;
        const char* burst; // empty: none
    };
    for (const Case c : {Case{"claim", ""}, Case{"watch", "+2"}}) {
        SCOPED_TRACE(c.claim);
        TestScene driver(zoo::test::ForScripts());
        SaveFiveAnimalsAndNoFood(driver);
        zoo::GameSession& session = driver.Session();
        session.Start();
        session.Runner().RunFor(2);
        driver.Tap("box");
        session.Runner().RunFor(2);
        driver.Tap(c.claim);
        if (std::string(c.claim) == "watch") {
            session.Runner().RunFor(6);
            driver.Tap("ad:close");
        }
        engine::GameObject& burst = Named(session, "FoodBurst");
        std::string said;
        engine::Rect at;
        for (int frame = 0; frame < 120 && said.empty(); ++frame) {
            session.Runner().RunFrame();
            if (burst.ActiveInHierarchy()) {
                said = TextOf(session, "FoodBurst");
                at = burst.GetComponent<engine::RectTransform>()->ScreenRect();
                session.Runner().RunFor(0.15f);
                zoo::test::KeepScreenshot(session, "video-food-burst");
            }
        }
        EXPECT_EQ(said, c.burst);
        if (!said.empty()) {
            const engine::Rect counter = ScreenRect(session, "FoodIcon");
            EXPECT_LT(std::hypot(at.Center().x - counter.Center().x, at.Center().y - counter.Center().y), 80)
                << "the burst comes out of the food counter";
        }
    }
}

// On Claim the model houses the zebra, saves and zooms at once, as the rules go; on screen the zebra
// leaves the box and travels to its slot, and only stands in its pen once it has arrived there.
TEST(BoxMoment, AClaimedAnimalTravelsFromTheBoxToItsPenBeforeItStandsThere) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("box-moment-intro.script"));
    zoo::GameSession& session = driver.Session();
    const engine::Vector2 box = ScreenRect(session, "Stage").Center();
    driver.Tap("claim");
    EXPECT_EQ(session.Query("animals", {"Zebra"}), "1");
    EXPECT_EQ(zoo::test::SavedEnclosure(driver.Saved(), zoo::AnimalKind::Zebra).enclosedAnimals.size(), 1U);
    EXPECT_EQ(session.Query("focused", {}), "Zebra");

    engine::GameObject& traveller = Named(session, "ClaimTraveller");
    engine::Transform* slot = nullptr;
    for (zoo::AnimalView* view : session.Scene().Scene().FindObjectsOfType<zoo::AnimalView>()) {
        if (view->animalKind == zoo::AnimalKind::Zebra && view->GetGameObject().ActiveInHierarchy()) {
            slot = &view->GetTransform();
        }
    }
    ASSERT_NE(slot, nullptr);
    engine::GameObject& zebra = slot->Find("Model")->GetGameObject();
    const auto slotOnScreen = [&] {
        const engine::Vector3 at = engine::Camera::Main()->WorldToScreenPoint(slot->Position());
        return engine::Vector2{at.x, at.y};
    };
    const auto distance = [](engine::Vector2 a, engine::Vector2 b) {
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    ASSERT_TRUE(traveller.ActiveInHierarchy()) << "nothing leaves the box";
    EXPECT_LT(distance(ScreenRect(session, "ClaimTraveller").Center(), box), 40) << "it leaves from the box";
    int frames = 0;
    bool onSlot = false;
    while (traveller.ActiveInHierarchy() && frames < 180) {
        EXPECT_FALSE(zebra.ActiveInHierarchy()) << "the zebra stands in its pen before it arrived";
        const engine::Rect at = ScreenRect(session, "ClaimTraveller");
        const engine::Vector2 feet = slotOnScreen();
        onSlot = feet.x > at.x && feet.x < at.x + at.width && feet.y > at.y && feet.y < at.y + at.height;
        session.Runner().RunFrame();
        ++frames;
    }
    EXPECT_GE(frames, 20) << "a travel too quick to see";
    EXPECT_FALSE(traveller.ActiveInHierarchy()) << "it never arrives";
    EXPECT_TRUE(onSlot) << "it lands on its slot";
    EXPECT_TRUE(zebra.ActiveInHierarchy()) << "the zebra is home";
}

// A tap on an animal gets a reaction from that animal alone: a hop and a twirl.
TEST(BoxMoment, ATappedAnimalHopsAndTurns) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.GetEnclosuresByAnimal(zoo::AnimalKind::Zebra)->AddAnimal();
        game.GetEnclosuresByAnimal(zoo::AnimalKind::Zebra)->AddAnimal();
    });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(1);
    driver.Tap("enclosure:Zebra");
    session.Runner().RunFor(3);
    std::vector<zoo::AnimalView*> zebras;
    for (zoo::AnimalView* view : session.Scene().Scene().FindObjectsOfType<zoo::AnimalView>()) {
        if (view->animalKind == zoo::AnimalKind::Zebra && view->GetGameObject().ActiveInHierarchy()) {
            zebras.push_back(view);
        }
    }
    ASSERT_EQ(zebras.size(), 2U);
    zoo::AnimalView& tapped = *zebras[0];
    const engine::Vector3 body = tapped.GetTransform().Position() +
                                 (tapped.HudAnchor()->Position() - tapped.GetTransform().Position()) * 0.4f;
    const engine::Vector3 at = engine::Camera::Main()->WorldToScreenPoint(body);
    const engine::Vector3 rest = tapped.GetTransform().LocalPosition();
    const engine::Quaternion facing = tapped.GetTransform().LocalRotation();
    session.Press({at.x, at.y});
    session.Runner().RunFrame();
    session.Release({at.x, at.y});
    float highest = 0;
    float turned = 0;
    for (int frame = 0; frame < 30; ++frame) {
        session.Runner().RunFrame();
        highest = std::max(highest, tapped.GetTransform().LocalPosition().y - rest.y);
        turned = std::max(turned, engine::Quaternion::Angle(tapped.GetTransform().LocalRotation(), facing));
    }
    EXPECT_GT(highest, 0.1f) << "no hop";
    EXPECT_GT(turned, 90.0f) << "no turn";
    EXPECT_FALSE(zebras[1]->Hop()->IsPlaying()) << "the other zebra was not tapped";
    session.Runner().RunFor(1);
    EXPECT_NEAR(tapped.GetTransform().LocalPosition().y, rest.y, 1e-4) << "it lands where it stood";
}
