/*
 * Plays the tutorial through taps and waits on a full test game, and checks the typed lines,
 * analytics events, map pointers and saved step. It covers the intro of a new game, the line shown
 * after leaving the first zebra, and the feeding lesson, which goes from the first food through
 * steps 5, 6 and 7 and ends at 8. Saved games place the player just before the part under test, or
 * in the middle of the lesson to check that a restart begins it again.
 */
#include "engine/base/LogCapture.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "state/sGameData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/EnclosureView.h"
#include "views/MapPointer.h"
#include "views/OpenBoxView.h"

#include <gtest/gtest.h>

namespace zoo {
namespace {

using test::DialogueLines;
using test::TestScene;
using test::TestSceneOptions;

int OnboardingEvents(TestScene& scene) {
    int count = 0;
    for (const std::string& id : scene.AnalyticsEvents().DesignIds()) {
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // prefix test.
        count += id.rfind("Onboarding:", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Reads the step back from disk, which shows that it was written and not just changed in memory. A
// readable save file must exist by then.
int SavedTutorialStep(const TestScene& scene) {
    return SaveFile::Read(scene.SaveFilePath())->TutorialStep;
}

TEST(Onboarding, ANewGameOpensWithTheIntroAndTwoNextsEnterPlay) {
    TestScene scene;
    scene.Frames(1);
    EXPECT_FALSE(scene.IsBoxCounterShown());
    EXPECT_FALSE(scene.IsOnScreen("box"));
    EXPECT_FALSE(scene.IsTopBarShown());
    scene.Wait(1.5);
    EXPECT_TRUE(scene.IsDialogueShown());
    EXPECT_TRUE(scene.WaitForLine(0));
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_0"), 1);

    scene.Tap("next");
    scene.Wait(1.5);
    EXPECT_TRUE(scene.WaitForLine(1));
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_1"), 1);
    EXPECT_TRUE(scene.IsOnScreen("box")) << "the line asks for a tap on the box";

    scene.Tap("next");
    // The top bar returns with the tap itself, while the dialogue gets 1.1 s to close before it is
    // checked.
    EXPECT_TRUE(scene.IsTopBarShown());
    scene.Wait(1.1);
    EXPECT_FALSE(scene.IsDialogueShown());
    EXPECT_TRUE(scene.IsBoxCounterShown());
    EXPECT_TRUE(scene.IsOnScreen("box"));
    // The intro's progress is not saved.
    EXPECT_EQ(scene.Data().TutorialStep, 0);
}

TEST(Onboarding, TheFirstZebraIsFocusedAndLeavingItTypesLineTwoOnce) {
    TestScene scene;
    scene.Frames(1);
    scene.SkipIntro();

    scene.Tap("box");
    const OpenBoxView& opener = *scene.GetScene().FindObjectOfType<OpenBoxView>();
    ASSERT_NE(opener.CurrentAnimal(), nullptr);
    EXPECT_EQ(opener.CurrentAnimal()->Name(), "Zebra");
    // Claiming focuses the zebra enclosure by itself; no tap on the enclosure is needed.
    scene.Tap("claim");
    EXPECT_EQ(scene.Focused(), AnimalKind::Zebra);
    EXPECT_EQ(scene.Data().GetEnclosuresByAnimal(AnimalKind::Zebra)->NumAnimals(), 1);
    scene.Wait(1.2);
    EXPECT_EQ(scene.LiveCamera(), scene.Enclosure(AnimalKind::Zebra).Camera());

    scene.Tap("leave");
    EXPECT_EQ(scene.Focused(), std::nullopt);
    // The box stays away until the coming line has been dealt with, so the player cannot open
    // another one meanwhile.
    EXPECT_FALSE(scene.IsOnScreen("box"));
    scene.Wait(1.5);
    EXPECT_TRUE(scene.IsDialogueShown());
    EXPECT_TRUE(scene.WaitForLine(2));
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_2"), 1);

    scene.Tap("next");
    scene.Wait(1.1);
    EXPECT_FALSE(scene.IsDialogueShown());
    // A second animal is claimed and left in the same way. The event count staying at 1 shows that
    // the line belongs to the first time alone.
    scene.OpenBoxesUntilAnimal();
    scene.Tap("leave");
    scene.Wait(1.5);
    EXPECT_FALSE(scene.IsDialogueShown());
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_2"), 1);
}

TEST(Onboarding, AGameWhoseFirstIslandHoldsAnAnimalSkipsTheIntro) {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) { test::AddAnimals(data, AnimalKind::Zebra, 1); };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);
    EXPECT_EQ(OnboardingEvents(scene), 0);
    EXPECT_TRUE(scene.IsBoxCounterShown());
    EXPECT_TRUE(scene.IsTopBarShown());
}

// Five animals and no food: the next box gives the first food.
TestSceneOptions BeforeTheFirstFood() {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        // Three zebras, so that the last feeding can be checked on animals that were not tapped.
        test::AddAnimals(data, AnimalKind::Zebra, 3);
        test::AddAnimals(data, AnimalKind::Tiger, 2);
    };
    return options;
}

// The typewriter holds the full line as soon as it is told to play it, while the label fills up
// word by word. Its text therefore tells when a line was started, and WaitForLine is left to check
// that it gets shown.
const TypewriterText& Typer() {
    return *OnboardingDialogContent::instance->typer;
}

TEST(Onboarding, TheFeedingLessonRunsFromTheFirstFoodToTheFirstFeeding) {
    TestScene scene(BeforeTheFirstFood());
    scene.Frames(1);
    scene.Wait(1.1);

    scene.Tap("box");
    ASSERT_TRUE(scene.GetScene().FindObjectOfType<OpenBoxView>()->GotFood());
    scene.Tap("claim");
    EXPECT_EQ(scene.Data().CurrentFoodCount, 1);
    EXPECT_EQ(scene.Data().TutorialStep, 5);
    // The step is on disk before the dialogue has even appeared, so a game closed at this point
    // starts again inside the lesson.
    EXPECT_EQ(SavedTutorialStep(scene), 5);
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_5"), 1);
    scene.Wait(1.5);
    EXPECT_TRUE(scene.WaitForLine(5));

    scene.Tap("next");
    scene.Frames(1);
    EXPECT_FALSE(scene.IsDialogueShown());
    // At step 5 the pointer leads to the zebras, and focusing that enclosure is what moves the
    // script on to step 6.
    EXPECT_EQ(MapPointer::instance->enclosureView.Get(), &scene.Enclosure(AnimalKind::Zebra));

    // Focusing another enclosure at step 5 changes nothing in the script.
    scene.TapEnclosure(AnimalKind::Tiger);
    EXPECT_EQ(scene.Focused(), AnimalKind::Tiger);
    EXPECT_EQ(scene.Data().TutorialStep, 5);
    scene.Tap("leave");
    scene.Wait(1.2);

    scene.TapEnclosure(AnimalKind::Zebra);
    EXPECT_EQ(scene.Focused(), AnimalKind::Zebra);
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_6"), 1);
    EXPECT_EQ(scene.Data().TutorialStep, 6);
    EXPECT_EQ(SavedTutorialStep(scene), 6);
    EXPECT_EQ(MapPointer::instance->enclosureView.Get(), nullptr);
    EXPECT_FALSE(scene.IsBoxCounterShown());
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_NE(Typer().Text(), DialogueLines()[6]);
    scene.Wait(0.4);
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_NE(Typer().Text(), DialogueLines()[6]);
    scene.Wait(0.15);
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_EQ(Typer().Text(), DialogueLines()[6]);
    scene.Wait(1.5);
    EXPECT_TRUE(scene.IsDialogueShown());
    EXPECT_TRUE(scene.WaitForLine(6));

    // Feeding before the lesson's last step is a normal feeding: it spends the only food.
    scene.Tap("feed:Zebra:1");
    EXPECT_EQ(scene.Data().CurrentFoodCount, 0);

    const int sentSoFar = OnboardingEvents(scene);
    scene.Tap("next");
    scene.Wait(1.5);
    EXPECT_TRUE(scene.WaitForLine(7));
    EXPECT_EQ(OnboardingEvents(scene), sentSoFar);

    scene.Tap("next");
    EnclosureView& zebras = scene.Enclosure(AnimalKind::Zebra);
    // The pointer moves from the enclosure to the first zebra's own display, and the script now
    // waits for that animal to be fed.
    EXPECT_EQ(MapPointer::instance->animalHUD.Get(), zebras.GetAnimalView(0).AnimalHUD());
    EXPECT_EQ(scene.Data().TutorialStep, 7);
    EXPECT_EQ(SavedTutorialStep(scene), 7);
    scene.Frames(1);
    EXPECT_FALSE(scene.IsDialogueShown());

    // The lesson's feeding fills every zebra, though no food is left.
    scene.Tap("feed:Zebra:0");
    const EnclosureData& zebraData = *scene.Data().GetEnclosuresByAnimal(AnimalKind::Zebra);
    // One tap on slot 0 has to fill all three slots.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(zebraData.GetRoundedAnimalHealth(slot), 1.0F) << slot;
    }
    // The count stays at 0 and does not go below it: the lesson's feeding is not paid for with
    // food.
    EXPECT_EQ(scene.Data().CurrentFoodCount, 0);
    EXPECT_EQ(scene.Data().TutorialStep, 8);
    EXPECT_EQ(SavedTutorialStep(scene), 8);
    EXPECT_EQ(MapPointer::instance->animalHUD.Get(), nullptr);
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    scene.Wait(1.1);
    EXPECT_TRUE(scene.IsBoxCounterShown());
    // The lesson is over: the zebras stay full from now on.
    scene.Wait(1);
    // Slot 2 was never tapped, so it is full because of the lesson's feeding and nothing else.
    EXPECT_FLOAT_EQ(zebraData.GetRoundedAnimalHealth(2), 1.0F);
}

TEST(Onboarding, AFoodClaimLeavingMoreThanTwoFoodShowsNoLesson) {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 3);
        test::AddAnimals(data, AnimalKind::Tiger, 3);
        // Two food are held already. In the lesson test a claim gives 0 + 1 = 1 and starts the
        // lesson; here it gives 2 + 1 = 3 and must not.
        data.CurrentFoodCount = 2;
    };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);
    // The food is counted before the lesson looks at it: 3 held, no lesson.
    scene.OpenBoxesUntilFood();
    EXPECT_EQ(scene.Data().CurrentFoodCount, 3);
    EXPECT_EQ(scene.Data().TutorialStep, 0);
    EXPECT_EQ(scene.AnalyticsEvents().Count("Onboarding:Step_5"), 0);
}

struct InterruptedLesson {
    int step;
    int food;
    bool restartsLesson;
};

class OnboardingRestart : public testing::TestWithParam<InterruptedLesson> {};

TEST_P(OnboardingRestart, AStartInsideTheLessonRestartsItWhateverTheFoodHeld) {
    const InterruptedLesson lesson = GetParam();
    TestSceneOptions options;
    options.SavedGame = [lesson](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 2);
        data.TutorialStep = lesson.step;
        data.CurrentFoodCount = lesson.food;
    };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.5);
    EXPECT_FALSE(scene.IsTopBarShown());
    if (lesson.restartsLesson) {
        // A saved step 6 or 7 goes back to 5, so the lesson begins again at its first line and
        // sends that one event.
        EXPECT_EQ(scene.Data().TutorialStep, 5);
        EXPECT_TRUE(scene.WaitForLine(5));
        EXPECT_EQ(OnboardingEvents(scene), 1);
    } else {
        EXPECT_EQ(scene.Data().TutorialStep, lesson.step);
        EXPECT_FALSE(scene.IsDialogueShown());
        EXPECT_EQ(OnboardingEvents(scene), 0);
    }
}

// Three food is more than a fresh lesson allows, so these rows show that a lesson already begun
// ignores that limit. The last row repeats step 7 with two food, just within it.
INSTANTIATE_TEST_SUITE_P(Steps, OnboardingRestart,
                         testing::Values(InterruptedLesson{5, 3, true}, InterruptedLesson{6, 3, true},
                                         InterruptedLesson{7, 3, true}, InterruptedLesson{7, 2, true}),
                         [](const testing::TestParamInfo<InterruptedLesson>& info) {
                             // Step 7 appears twice, so the food count is needed to keep the names
                             // distinct: Step7Food3 and Step7Food2.
                             return "Step" + std::to_string(info.param.step) + "Food" +
                                    std::to_string(info.param.food);
                         });

} // namespace
} // namespace zoo
