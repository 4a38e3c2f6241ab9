/*
 * Plays a simulated game through a TestScene and checks what the player would notice: popups,
 * camera focus, box and food counts, analytics events and the save file. A test usually fills a
 * TestSceneOptions, whose callbacks prepare the saved game and the snapshot, then builds the
 * scene, runs the first frame and alternates taps with waits. The waits belong to the
 * expectations, since delayed popups, videos and camera moves follow simulated time, while minutes
 * and hours pass by moving the scene's clock. Counts carry over from step to step inside a test,
 * so a moved or dropped tap changes the checks after it.
 */
#include "engine/base/LogCapture.h"
#include "engine/base/TimeSpan.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/VirtualCamera.h"
#include "engine/ui/TextLabel.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/EnclosureCompletedView.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoBoxesView.h"
#include "services/NotificationsManager.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveFile.h"
#include "state/sGameData.h"
#include "support/TestScene.h"
#include "views/OpenBoxView.h"

#include <gtest/gtest.h>

namespace zoo {
namespace {

using test::TestScene;
using test::TestSceneOptions;

engine::DateTime StartOf(const TestSceneOptions& options) {
    return options.Start;
}

// A game past the onboarding, with `zebras` animals and a stock that is not due for a refill.
TestSceneOptions PastTheOnboarding(int zebras, int boxes) {
    TestSceneOptions options;
    // The callbacks run later, when a scene uses the options and this function has returned, so
    // they capture their values by copy.
    options.SavedGame = [zebras](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, zebras);
        data.TutorialStep = 8;
    };
    // Eight hours lie far beyond the time the tests using this game let pass, so no refill changes
    // the box count in the middle of a test.
    const engine::DateTime refill = StartOf(options).AddHours(8);
    options.SavedSnapshot = [boxes, refill](sGameData& snapshot) {
        snapshot.remainingBoxes = boxes;
        snapshot.fillUpTime = refill;
    };
    return options;
}

// With default options the first frame finds the refill due: the stock goes to 30 of 50, and the
// next refill is set eight hours ahead in both the model and the reminder. Three more frames must
// not report a second refill, since the new moment still lies ahead.
TEST(PlayFlow, TheFirstFrameRefillsANewGamesStockAndReschedulesTheReminder) {
    TestScene scene;
    scene.Frames(1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 30);
    EXPECT_EQ(scene.BoxCounterText(), "30/50");
    EXPECT_EQ(scene.Data().FillUpTime(), scene.Clock().UtcNow().AddHours(8));
    EXPECT_EQ(NotificationsManager::instance->TimeForFreeBoxes, scene.Data().FillUpTime());
    scene.Frames(3);
    EXPECT_EQ(scene.AnalyticsEvents().Count("FilledBoxes"), 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 30);
    // Every save, the model's own included, goes to the controller's file.
    EXPECT_EQ(Game::SafeFilePath(), scene.SaveFilePath());
    EXPECT_EQ(scene.Data().SavePath(), scene.SaveFilePath());
}

// A full stock keeps its passed refill moment; reporting it on every frame filled the analytics file.
TEST(PlayFlow, AFullStockPastItsRefillMomentIsRefilledOnceForThatMoment) {
    TestSceneOptions options;
    options.SavedSnapshot = [](sGameData& snapshot) {
        // The stock is at its cap and the refill moment is the earliest there is, so a refill is
        // due from the first frame but has nothing to add. It is reported as FilledBoxes without
        // an AddedBoxes event.
        snapshot.remainingBoxes = 50;
        snapshot.fillUpTime = engine::DateTime::MinValue();
    };
    TestScene scene(options);
    scene.Frames(30);
    EXPECT_EQ(scene.AnalyticsEvents().Count("FilledBoxes"), 1);
    EXPECT_EQ(scene.AnalyticsEvents().Count("AddedBoxes"), 0);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 50);

    // A box taken from the full stock starts a new moment, which refills once more.
    scene.Data().OpenBox();
    // One box is gone and a new refill moment is set; the clock jumps an hour past it. The refill
    // stops at the cap, going from 49 to 50, so AddedBoxes is reported for the first time and
    // FilledBoxes for the second.
    scene.Clock().Set(scene.Data().FillUpTime().AddHours(1));
    scene.Frames(30);
    EXPECT_EQ(scene.AnalyticsEvents().Count("FilledBoxes"), 2);
    EXPECT_EQ(scene.AnalyticsEvents().Count("AddedBoxes"), 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 50);
}

// One case of the last-box test. The zebras field is the total number of animals, which the test
// spreads over two enclosures, and food tells whether the box should hold food instead of an
// animal.
struct LastBox {
    const char* name;
    int zebras;
    bool food;
};

class PlayFlowLastBox : public testing::TestWithParam<LastBox> {};

// Plays the last box to its end, then checks that the popup comes at the zoom-out and not while an
// enclosure is in focus, and that a later zoom-out with the same empty stock does not bring it
// back.
TEST_P(PlayFlowLastBox, TheNoBoxesPopupWaitsForTheNextZoomOut) {
    const LastBox last = GetParam();
    TestSceneOptions options = PastTheOnboarding(0, 1);
    // Replaces the saved game from PastTheOnboarding but keeps its snapshot with one box and a
    // distant refill.
    options.SavedGame = [last](GameData& data) {
        // The first three animals are zebras and the rest tigers: 1 gives one zebra, 5 gives three
        // zebras and two tigers.
        test::AddAnimals(data, AnimalKind::Zebra, std::min(last.zebras, 3));
        test::AddAnimals(data, AnimalKind::Tiger, std::max(last.zebras - 3, 0));
        data.TutorialStep = 8;
    };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);

    scene.Tap("box");
    EXPECT_EQ(scene.GetScene().FindObjectOfType<OpenBoxView>()->GotFood(), last.food);
    scene.Tap("claim");
    EXPECT_EQ(scene.Data().RemainingBoxes(), 0);
    // A food box brings no animal to visit, so the test enters an enclosure itself to have
    // something to zoom out of. After an animal box the focus is expected to be on an enclosure
    // already.
    if (last.food) {
        scene.Wait(0.5);
        EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));
        scene.TapEnclosure(AnimalKind::Zebra);
    }
    ASSERT_TRUE(scene.Focused().has_value());
    scene.Wait(0.5);
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));

    scene.Tap("leave");
    EXPECT_TRUE(scene.IsPopupOnScreen("NoBoxes"));
    EXPECT_EQ(NoBoxesPopUpHandler::Instance->View()->finalTime, scene.Data().FillUpTime());
    EXPECT_EQ(scene.AnalyticsEvents().Count("RunOutOfBoxes"), 1);

    // The second visit and zoom-out happen with the stock still at 0, and the event count has to
    // stay at 1.
    scene.Wait(0.5);
    scene.Tap("popup:NoBoxes:close");
    scene.Wait(1.2);
    scene.TapEnclosure(AnimalKind::Zebra);
    scene.Tap("leave");
    scene.Wait(0.5);
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("RunOutOfBoxes"), 1);
}

// GoogleTest appends the returned name to the test's name, so names must be unique in the suite
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boxes, PlayFlowLastBox,
                         testing::Values(LastBox{"Animal", 1, false}, LastBox{"Food", 5, true}),
                         [](const testing::TestParamInfo<LastBox>& info) {
                             return std::string(info.param.name);
                         });

// Unlike the last box, which waits for a zoom-out, a tap on an empty stock is answered in the same
// step. It reports TryOpenWithoutBox and must not take the count below 0.
TEST(PlayFlow, TappingWithNoBoxesShowsTheNoBoxesPopupAtOnceWithTheMonkey) {
    TestScene scene(PastTheOnboarding(1, 0));
    scene.Frames(1);
    scene.Wait(1.1);
    EXPECT_EQ(scene.BoxCounterText(), "0/50");
    // Nothing may be drawn yet, or the picture found after the tap would not prove that the popup
    // started it.
    ASSERT_FALSE(AnimalRenderer::IsRendering());

    scene.Tap("box");
    EXPECT_TRUE(scene.IsPopupOnScreen("NoBoxes"));
    ASSERT_TRUE(AnimalRenderer::IsRendering());
    EXPECT_EQ(AnimalRenderer::instance->CurrentPrefab()->Name(), "Monkey");
    EXPECT_EQ(scene.AnalyticsEvents().Count("TryOpenWithoutBox"), 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 0);
}

// The picture left over from an enclosure visited earlier is not the out-of-boxes popup's.
TEST(PlayFlow, TappingWithNoBoxesShowsTheMonkeyAfterAnEnclosureDrewItsAnimal) {
    TestScene scene(PastTheOnboarding(1, 0));
    scene.Frames(1);
    scene.Wait(1.1);
    scene.TapEnclosure(AnimalKind::Zebra);
    // Makes sure the renderer holds another animal's picture first; otherwise this test would just
    // repeat the one above.
    ASSERT_EQ(AnimalRenderer::instance->CurrentPrefab()->Name(), "Zebra");
    scene.Tap("leave");
    scene.Wait(1.2);

    scene.Tap("box");
    EXPECT_TRUE(scene.IsPopupOnScreen("NoBoxes"));
    EXPECT_EQ(AnimalRenderer::instance->CurrentPrefab()->Name(), "Monkey");
}

// Taps the same offer twice and checks that the second tap moves the pending reward instead of
// adding another. Counted from the first tap, the reward is due at 5:00, and the second tap at
// 2:00 moves it to 7:00. At 5:01 the stock must still be 10, and at 7:01 it becomes 10 + 30 = 40.
TEST(PlayFlow, TwoOfferLinksGiveOneRewardAtTheLaterMoment) {
    TestScene scene(PastTheOnboarding(1, 10));
    scene.Frames(1);
    scene.Wait(1.1);
    scene.Tap("more-boxes");
    scene.Wait(0.5);
    scene.Tap("popup:OfferWall:offer");
    const engine::DateTime first = scene.Clock().UtcNow().AddMinutes(5);
    EXPECT_TRUE(scene.Data().WaitingReward);
    // The pending reward is read back from disk, so a game started later from that file would know
    // of it.
    EXPECT_EQ(SaveFile::Read(scene.SaveFilePath())->RewardOnTime(), first);

    scene.Clock().Advance(engine::TimeSpan::FromMinutes(2));
    scene.Tap("popup:OfferWall:offer");
    const engine::DateTime later = scene.Clock().UtcNow().AddMinutes(5);
    EXPECT_EQ(scene.Data().RewardOnTime(), later);
    EXPECT_EQ(scene.App().GetAddressOpener().Opened().size(), 2U);

    scene.Clock().Set(first.AddSeconds(1));
    scene.Frames(2);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 10);
    EXPECT_FALSE(scene.IsPopupOnScreen("BoxesReward"));

    scene.Clock().Set(later.AddSeconds(1));
    scene.Frames(1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 40);
    EXPECT_FALSE(scene.Data().WaitingReward);
    EXPECT_TRUE(scene.IsPopupOnScreen("BoxesReward"));
    // The reward is in the save while its popup is still open; closing the popup must add nothing
    // more.
    EXPECT_EQ(SaveFile::Read(scene.SaveFilePath())->RemainingBoxes(), 40);
    scene.Wait(0.5);
    scene.Tap("popup:BoxesReward:close");
    scene.Wait(1);
    EXPECT_FALSE(scene.IsPopupOnScreen("BoxesReward"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("RewardedBoxes"), 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), 40);
}

// Island 0 one animal short of full, food held so the boxes are a draw between food and the animal.
TestSceneOptions IslandZeroAlmostFull() {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 3);
        test::AddAnimals(data, AnimalKind::Tiger, 3);
        test::AddAnimals(data, AnimalKind::Hippo, 3);
        // Three animals fill an enclosure here, so 3 + 3 + 3 + 2 = 11 of the 12 places are taken
        // and the next animal has to be an Elephant.
        test::AddAnimals(data, AnimalKind::Elephant, 2);
        data.TutorialStep = 8;
        data.CurrentFoodCount = 3;
    };
    return options;
}

// Follows the passage from the last animal of island 0 to the end of the new island's lines.
// Delays are pinned by pairs of checks just before and just after the expected moment, so changing
// one wait shifts the checks that follow.
TEST(PlayFlow, FinishingTheFirstIslandLeadsToTheNewIslandLines) {
    TestScene scene(IslandZeroAlmostFull());
    scene.Frames(1);
    scene.Wait(1.1);

    EXPECT_EQ(scene.OpenBoxesUntilAnimal(), AnimalKind::Elephant);
    EXPECT_TRUE(scene.Data().Islands()[0]->IsFinished());
    EXPECT_FALSE(scene.IsOnScreen("box"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("IslandFinished:Island_1"), 1);
    // Counted from the last animal, the focus is still there at 1.9 s and gone at 2.05 s, so the
    // zoom-out comes at about two seconds. The popup is absent at 2.95 s and present at 3.1 s,
    // about one second after the zoom-out.
    scene.Wait(1.9);
    EXPECT_EQ(scene.Focused(), AnimalKind::Elephant);
    scene.Wait(0.15);
    EXPECT_EQ(scene.Focused(), std::nullopt);
    EXPECT_FALSE(scene.IsPopupOnScreen("IslandCompleted"));
    scene.Wait(0.9);
    EXPECT_FALSE(scene.IsPopupOnScreen("IslandCompleted"));
    scene.Wait(0.15);
    EXPECT_TRUE(scene.IsPopupOnScreen("IslandCompleted"));
    EXPECT_FALSE(scene.IsOnScreen("box"));

    scene.Wait(0.5);
    scene.Tap("popup:IslandCompleted:next");
    EXPECT_EQ(scene.Data().CurrentIslandIndex, 1);
    EXPECT_EQ(SaveFile::Read(scene.SaveFilePath())->CurrentIslandIndex, 1);
    // The camera with the higher priority becomes the live one, so 0 against 11 hands the view to
    // island 1.
    EXPECT_EQ(scene.IslandCamera(0).Priority(), 0);
    EXPECT_EQ(scene.IslandCamera(1).Priority(), 11);
    EXPECT_EQ(CameraPriorityManager::Instance->InitialCam.Get(), &scene.IslandCamera(1));
    EXPECT_TRUE(scene.IslandAnimator(1).GetBool("UnlockIsland"));
    // Input is blocked: a tap on the leave control lands on the blocker.
    const engine::GameObject& leave = scene.Control("leave").GetGameObject();
    EXPECT_EQ(
        engine::PointerRouter::Raycast(scene.GetScene(), *engine::PointerRouter::ScreenPoint(leave)).Element,
        &scene.RaycasterBlocker());

    // The blocker is still up 4.9 s after the tap and down at 5.05 s, and by then step 3 has been
    // reported.
    scene.Wait(4.9);
    EXPECT_TRUE(scene.RaycasterBlocker().ActiveSelf());
    EXPECT_FALSE(scene.IsDialogueShown());
    scene.Wait(0.15);
    EXPECT_FALSE(scene.RaycasterBlocker().ActiveSelf());
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_3"), 1);
    scene.Wait(1.5);
    EXPECT_TRUE(scene.WaitForLine(3));
    EXPECT_EQ(scene.LiveCamera(), &scene.IslandCamera(1));
    EXPECT_FALSE(scene.IsOnScreen("box"));

    // How many boxes are left depends on how many the draw took, so the expectation is relative:
    // the line gives 5, capped at 50. From 27 the stock would go to 32, from 48 to 50.
    const int boxes = scene.Data().RemainingBoxes();
    scene.Tap("next");
    EXPECT_EQ(scene.Data().RemainingBoxes(), std::min(boxes + 5, 50));
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_4"), 1);
    scene.Wait(1.5);
    EXPECT_TRUE(scene.WaitForLine(4));

    scene.Tap("next");
    scene.Wait(1.1);
    EXPECT_FALSE(scene.IsDialogueShown());
    EXPECT_TRUE(scene.IsBoxCounterShown());
}

// All 12 places are taken in the save itself, so no box is opened here. The start alone has to
// notice the full island, hide the box control and bring up the popup within 3.2 seconds.
TEST(PlayFlow, AGameLeftOnAFullIslandOffersTheNextIslandWhenItStartsAgain) {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        for (AnimalKind kind :
             {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant}) {
            test::AddAnimals(data, kind, 3);
        }
        data.TutorialStep = 8;
    };
    TestScene scene(options);
    scene.Frames(1);
    EXPECT_FALSE(scene.IsOnScreen("box"));
    scene.Wait(3.2);
    ASSERT_TRUE(scene.IsPopupOnScreen("IslandCompleted"));
    scene.Wait(0.5);
    scene.Tap("popup:IslandCompleted:next");
    EXPECT_EQ(scene.Data().CurrentIslandIndex, 1);
}

TEST(PlayFlow, FinishingTheLastIslandLeadsToComingSoon) {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        for (const auto& island : data.Islands()) {
            for (const auto& enclosure : island->Enclosures()) {
                // Fills each enclosure of each island with three animals except the Turtle's,
                // which gets two, so a Turtle is the one animal left to draw.
                test::AddAnimals(data, enclosure->AnimalKind(),
                                 enclosure->AnimalKind() == AnimalKind::Turtle ? 2 : 3);
            }
        }
        data.CurrentIslandIndex = 1;
        data.TutorialStep = 8;
        data.CurrentFoodCount = 3;
    };
    TestScene scene(options);
    scene.Frames(1);
    // Island 1 was reached before: its camera is set up at start.
    EXPECT_EQ(scene.IslandCamera(0).Priority(), 0);
    EXPECT_EQ(scene.IslandCamera(1).Priority(), 11);
    EXPECT_TRUE(scene.IslandAnimator(1).GetBool("UnlockIsland"));
    scene.Wait(1.2);
    EXPECT_EQ(scene.LiveCamera(), &scene.IslandCamera(1));

    EXPECT_EQ(scene.OpenBoxesUntilAnimal(), AnimalKind::Turtle);
    scene.Wait(3.2);
    ASSERT_TRUE(scene.IsPopupOnScreen("IslandCompleted"));
    scene.Wait(0.5);
    scene.Tap("popup:IslandCompleted:next");
    // The index moves on to 2, but this was the last island: island 1 keeps the high camera
    // priority and no blocker goes up.
    EXPECT_EQ(scene.Data().CurrentIslandIndex, 2);
    EXPECT_FALSE(scene.RaycasterBlocker().ActiveSelf());
    EXPECT_EQ(scene.IslandCamera(1).Priority(), 11);
    scene.Wait(1.1);
    EXPECT_TRUE(scene.IsBoxCounterShown());

    // With no animals left to find, the tap opens ComingSoon in place of a box, so the stock must
    // not change.
    const int boxes = scene.Data().RemainingBoxes();
    scene.Tap("box");
    EXPECT_TRUE(scene.IsPopupOnScreen("ComingSoon"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("RunOutOfContent"), 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), boxes);
    // After the first island, step 3 came about five seconds after the popup's next button. More
    // than six have passed by the end of this wait, so a wrongly started sequence would have shown
    // itself.
    scene.Wait(5);
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_3"), 0);
}

// Animals of the first two enclosures dead since two hours, the tutorial over.
TestSceneOptions HungryZoo() {
    TestSceneOptions options;
    const engine::DateTime now = options.Start;
    options.SavedGame = [now](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 2);
        test::AddAnimals(data, AnimalKind::Hippo, 2);
        // The last argument counts hours since death, so 2 means dead for two hours; a negative
        // number, as in the feeding test, means hours still to live.
        test::StarveAnimals(data, AnimalKind::Zebra, now, 2);
        test::StarveAnimals(data, AnimalKind::Hippo, now, 2);
        data.TutorialStep = 8;
    };
    return options;
}

// Both species are dead, yet the button leads to a single enclosure: Hippo, the later of the two.
TEST(PlayFlow, AStartWithDeadAnimalsAsksToFeedTheLastHungryEnclosure) {
    TestScene scene(HungryZoo());
    scene.Frames(1);
    EXPECT_TRUE(scene.IsPopupOnScreen("FeedAnimals"));
    scene.Wait(0.5);
    scene.Tap("popup:FeedAnimals:feed");
    EXPECT_EQ(scene.Focused(), AnimalKind::Hippo);
    scene.Wait(0.5);
    EXPECT_FALSE(scene.IsPopupOnScreen("FeedAnimals"));
}

// Reads the live model at each call, so values from before and after a tap can be compared. The
// slot is the animal's place inside its enclosure, and a dead animal is expected at 0 or below.
float Health(TestScene& scene, AnimalKind kind, int slot) {
    return scene.Data().GetEnclosuresByAnimal(kind)->GetRoundedAnimalHealth(slot);
}

// The failure and the success use different slots: if the failed request for slot 0 stayed
// pending, the later video could heal that animal too, and the second check on slot 0 would catch
// it.
TEST(PlayFlow, AFailedHealVideoHealsNothingAndTheNextSuccessfulOneHealsOnlyItsAnimal) {
    TestScene scene(HungryZoo());
    scene.Frames(1);
    scene.Wait(2.1); // a video has loaded
    scene.Tap("popup:FeedAnimals:feed");
    scene.Wait(1.1); // the health bars have faded in

    scene.Ads().SetShowFails(true);
    scene.Tap("heal:Hippo:0");
    scene.Frames(2);
    EXPECT_TRUE(scene.IsPopupOnScreen("NoVideos"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("NoVideosTryAgainLater:source_heal"), 1);
    EXPECT_LE(Health(scene, AnimalKind::Hippo, 0), 0.0F);

    scene.Wait(0.5);
    scene.Tap("popup:NoVideos:close");
    scene.Ads().SetShowFails(false);
    // Gives more time than the first video had to load, so that the next tap finds one ready.
    scene.Wait(2.5);
    scene.Tap("heal:Hippo:1");
    scene.Wait(5.5);
    // A heal brings the animal back to half health, whereas feeding fills it to 1.
    EXPECT_FLOAT_EQ(Health(scene, AnimalKind::Hippo, 1), 0.5F);
    EXPECT_LE(Health(scene, AnimalKind::Hippo, 0), 0.0F);
    EXPECT_EQ(scene.AnalyticsEvents().Count("HealAnimal"), 1);
    EXPECT_EQ(scene.AnalyticsEvents().Count("PlayedRewardVideo:source_heal"), 1);
    // The heal the player watched a video for is saved at once.
    const auto saved = SaveFile::Read(scene.SaveFilePath());
    EXPECT_FLOAT_EQ(saved->GetEnclosuresByAnimal(AnimalKind::Hippo)->GetRoundedAnimalHealth(1), 0.5F);
}

// Having no video at all differs from having one that fails to show: neither a popup nor an event
// nor a heal follows. The six seconds exceed the 5.5 in which the successful heal above came
// through.
TEST(PlayFlow, AHealWithoutAVideoChangesNothing) {
    TestScene scene(HungryZoo());
    scene.Ads().SetVideosUnavailable(true);
    scene.Frames(1);
    scene.Wait(0.5);
    scene.Tap("popup:FeedAnimals:feed");
    scene.Wait(1.1);
    scene.Tap("heal:Hippo:0");
    scene.Wait(6);
    EXPECT_LE(Health(scene, AnimalKind::Hippo, 0), 0.0F);
    EXPECT_FALSE(scene.IsPopupOnScreen("NoVideos"));
    EXPECT_EQ(scene.AnalyticsEvents().Count("HealAnimal"), 0);
}

struct Feeding {
    const char* name;
    int food;
    bool fed;
};

class PlayFlowFeeding : public testing::TestWithParam<Feeding> {};

TEST_P(PlayFlowFeeding, FeedingSpendsOneFoodOrAsksForFood) {
    const Feeding feeding = GetParam();
    TestSceneOptions options;
    const engine::DateTime now = options.Start;
    options.SavedGame = [now, feeding](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 1);
        test::StarveAnimals(data, AnimalKind::Zebra, now, -6); // six hours of life left
        data.TutorialStep = 8;
        data.CurrentFoodCount = feeding.food;
    };
    TestScene scene(options);
    engine::LogCapture logs;
    scene.Frames(1);
    scene.Wait(1.1);
    scene.TapEnclosure(AnimalKind::Zebra);
    scene.Wait(1.1);
    const float before = Health(scene, AnimalKind::Zebra, 0);
    // With six hours of life left the health reads 0.25. It has to be below 1 here, or a feeding
    // that did nothing would pass as a success.
    ASSERT_FLOAT_EQ(before, 0.25F);

    scene.Tap("feed:Zebra:0");
    if (feeding.fed) {
        EXPECT_FLOAT_EQ(Health(scene, AnimalKind::Zebra, 0), 1.0F);
        EXPECT_EQ(scene.Data().CurrentFoodCount, feeding.food - 1);
        EXPECT_EQ(SaveFile::Read(scene.SaveFilePath())->CurrentFoodCount, feeding.food - 1);
        EXPECT_EQ(scene.AnalyticsEvents().Count("FeedAnimal"), 1);
        EXPECT_FALSE(scene.IsPopupOnScreen("NoFood"));
    } else {
        EXPECT_FLOAT_EQ(Health(scene, AnimalKind::Zebra, 0), before);
        EXPECT_EQ(scene.Data().CurrentFoodCount, 0);
        EXPECT_TRUE(scene.IsPopupOnScreen("NoFood"));
        EXPECT_EQ(scene.AnalyticsEvents().Count("NotEnoughFoodShown"), 1);
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Plain, "Not enough food"));
    }
}

INSTANTIATE_TEST_SUITE_P(Food, PlayFlowFeeding,
                         testing::Values(Feeding{"WithFood", 2, true}, Feeding{"WithoutFood", 0, false}),
                         [](const testing::TestParamInfo<Feeding>& info) {
                             return std::string(info.param.name);
                         });

// Played lets the video run, ShowFails has a video whose showing fails, and Unavailable has none
// to offer.
enum class ClaimVideo { Played, ShowFails, Unavailable };

// One case of the claim test. The food field is the stock expected after the claim: 2 when the
// video was watched, 1 otherwise. The popup is expected for the failed showing alone, not for a
// missing video.
struct ClaimCase {
    const char* name;
    ClaimVideo video;
    int food;
    bool noVideosPopup;
};

class PlayFlowClaimVideo : public testing::TestWithParam<ClaimCase> {};

// The food box never gets lost: without a video it gives its single food, and the next box opens.
TEST_P(PlayFlowClaimVideo, AFoodBoxEndsWithFoodWhateverTheVideoDoes) {
    const ClaimCase claim = GetParam();
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 3);
        test::AddAnimals(data, AnimalKind::Tiger, 2);
        data.TutorialStep = 8;
    };
    TestScene scene(options);
    scene.Ads().SetShowFails(claim.video == ClaimVideo::ShowFails);
    scene.Ads().SetVideosUnavailable(claim.video == ClaimVideo::Unavailable);
    scene.Frames(1);
    scene.Wait(2.1);

    scene.Tap("box");
    ASSERT_TRUE(scene.GetScene().FindObjectOfType<OpenBoxView>()->GotFood());
    scene.Tap("watch");
    scene.Wait(6);
    if (claim.video == ClaimVideo::Played) {
        scene.Tap("ad:close");
    }
    EXPECT_EQ(scene.Data().CurrentFoodCount, claim.food);
    EXPECT_EQ(SaveFile::Read(scene.SaveFilePath())->CurrentFoodCount, claim.food);
    EXPECT_EQ(scene.IsPopupOnScreen("NoVideos"), claim.noVideosPopup);
    if (claim.noVideosPopup) {
        scene.Tap("popup:NoVideos:close");
        scene.Wait(0.5);
    }

    // Counts from what was opened so far. One more OpenedBox event shows that the previous box was
    // really finished and no longer stands in the way.
    const int opened = scene.AnalyticsEvents().Count("OpenedBox");
    scene.Tap("box");
    EXPECT_EQ(scene.AnalyticsEvents().Count("OpenedBox"), opened + 1);
}

INSTANTIATE_TEST_SUITE_P(Videos, PlayFlowClaimVideo,
                         testing::Values(ClaimCase{"Played", ClaimVideo::Played, 2, false},
                                         ClaimCase{"ShowFails", ClaimVideo::ShowFails, 1, true},
                                         ClaimCase{"Unavailable", ClaimVideo::Unavailable, 1, false}),
                         [](const testing::TestParamInfo<ClaimCase>& info) {
                             return std::string(info.param.name);
                         });

// The islands reach the completion popup through the hooks the controller's start set up.
TEST(PlayFlow, ACompletedEnclosureShowsItsCompletionPopupAtTheFocusThatFollows) {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        // One place for a Zebra and three for Elephants are left. A Zebra completes its enclosure
        // at once, otherwise the third Elephant does, so three animals are enough and the loop's
        // bound of 10 is ample. Either way the other enclosure still has room, which is why the
        // island is not finished afterwards.
        test::AddAnimals(data, AnimalKind::Zebra, 2);
        test::AddAnimals(data, AnimalKind::Tiger, 3);
        test::AddAnimals(data, AnimalKind::Hippo, 3);
        data.TutorialStep = 8;
        data.CurrentFoodCount = 3;
    };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);
    const EnclosureData* completed = nullptr;
    for (int box = 0; box < 10 && completed == nullptr; ++box) {
        const EnclosureData* filled = scene.Data().GetEnclosuresByAnimal(scene.OpenBoxesUntilAnimal());
        if (filled->IsFull()) {
            completed = filled;
        } else {
            EXPECT_FALSE(scene.IsPopupOnScreen("EnclosureCompleted"));
            scene.Tap("leave");
            scene.Wait(1.2);
        }
    }
    ASSERT_NE(completed, nullptr);
    EXPECT_FALSE(scene.Data().Islands()[0]->IsFinished());
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosureCompleted"));
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_EQ(EnclosureCompletedPopUpHandler::Instance->View()->Amount->Text(), "3/3");

    scene.Wait(0.5);
    scene.Tap("popup:EnclosureCompleted:close");
    scene.Tap("leave");
    scene.Wait(1.2);
    // A later visit to the same enclosure shows its ordinary popup, as the completion is announced
    // once.
    scene.TapEnclosure(completed->AnimalKind());
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosureCompleted"));
}

TEST(PlayFlow, TwoDescriptorsOfOneSpeciesAreASceneError) {
    TestSceneOptions options;
    options.ConfigureGame = [](Game& game) {
        // Copies the first descriptor, the Zebra's, to the end. push_back accepts an element of
        // the vector itself even when the vector has to grow.
        game.animalDescriptors.push_back(game.animalDescriptors.front());
    };
    // Capturing has to begin before the scene starts, since the error is logged during the start.
    engine::LogCapture logs;
    TestScene scene(options);
    scene.Start();
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "two descriptors of Zebra"));
}

TEST(PlayFlow, ASpeciesWithoutDescriptorEndsTheOperationThatAsksForIt) {
    TestSceneOptions options = PastTheOnboarding(1, 0);
    options.ConfigureGame = [](Game& game) {
        std::erase_if(game.animalDescriptors,
                      [](const Animal& animal) { return animal.animalKind == AnimalKind::Monkey; });
    };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);
    // Capturing begins just before the tap, so the error found belongs to the tap and not to the
    // start.
    engine::LogCapture logs;
    scene.Tap("box");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "no species descriptor for Monkey"));
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));
    EXPECT_THROW(Game::GetAnimal(AnimalKind::Monkey), std::out_of_range);
}

} // namespace
} // namespace zoo
