/*
 * Checks the order in which listeners react to one player action, which the end result alone would
 * not show. Each test records state at the moment something happens, through a template's build
 * callback or a probe on analytics events, and compares the records after the taps. The records
 * start with values that fail the checks, so a moment that never came is noticed.
 */
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "flow/Game.h"
#include "platform/AnalyticsService.h"
#include "platform/AnalyticsSink.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "support/TestScene.h"
#include "views/EnclosureView.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zoo {
namespace {

using test::TestScene;
using test::TestSceneOptions;

// Runs a check at the moment a listener reports an analytics event, so a test can see what the
// listeners before it had done by then.
class AnalyticsProbe final : public platform::AnalyticsSink {
public:
    AnalyticsProbe() { platform::AnalyticsService::AddSink(*this); }
    ~AnalyticsProbe() override { platform::AnalyticsService::RemoveSink(*this); }
    // A copy would not be registered, yet its destructor would still call RemoveSink.
    AnalyticsProbe(const AnalyticsProbe&) = delete;
    AnalyticsProbe& operator=(const AnalyticsProbe&) = delete;

    std::map<std::string, std::function<void()>> At;

    void Record(const platform::AnalyticsEvent& event) override {
        if (const auto found = At.find(event.Id); found != At.end()) {
            found->second();
        }
    }
};

// -1: some enclosure view can show its marks, 0: none can, 1: all can.
int MarksAllowed(TestScene& scene) {
    int allowed = 0;
    int total = 0;
    for (const EnclosureView* view : scene.GetScene().FindObjectsOfType<EnclosureView>(true)) {
        allowed += view->CanShowExclamation() ? 1 : 0;
        ++total;
    }
    // With 3 of 8 views allowed the result is -1, with none of them 0. A scene without views would
    // give 1, as 0 equals 0.
    return allowed == total ? 1 : allowed == 0 ? 0 : -1;
}

TEST(Wiring, AnAnimalBoxReachesTheOpeningViewBeforeTheScriptAndTheViewsZoomBeforeTheController) {
    bool modelBuilt = false;
    bool flagWhenModelBuilt = true;
    TestSceneOptions options;
    options.ConfigureGame = [&](Game& game) {
        for (Animal& animal : game.animalDescriptors) {
            if (animal.animalKind == AnimalKind::Zebra) {
                // Runs when the zebra's model is built and catches the script's flag at that
                // moment. It must still be false, because the opening view gets the box before the
                // script does.
                animal.prefab = engine::Template("Zebra", [&](engine::GameObject&) {
                    modelBuilt = true;
                    flagWhenModelBuilt = Game::Instance->SaySomethingAfterFirstBox();
                });
            }
        }
    };
    TestScene scene(options);
    // Declared after the scene and so destroyed before it, which keeps its callbacks from
    // outliving the scene they use.
    AnalyticsProbe probe;
    int marksAtLineTwo = -2;
    probe.At["Onboarding:Step_2"] = [&] { marksAtLineTwo = MarksAllowed(scene); };
    scene.Frames(1);
    scene.SkipIntro();

    scene.Tap("box");
    EXPECT_TRUE(modelBuilt);
    EXPECT_FALSE(flagWhenModelBuilt);
    EXPECT_TRUE(scene.GetGame().SaySomethingAfterFirstBox());
    EXPECT_EQ(scene.BoxCounterText(), "29/50");

    scene.Tap("claim");
    EXPECT_EQ(MarksAllowed(scene), 0);
    scene.Tap("leave");
    EXPECT_EQ(marksAtLineTwo, 1);
}

TEST(Wiring, AFoodBoxIsCountedBeforeTheLessonAndTheViewsZoomBeforeTheLessonStep) {
    // No tutorial step is set, so the lessons still run, and with these five animals the first box
    // holds food.
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 3);
        test::AddAnimals(data, AnimalKind::Tiger, 2);
    };
    TestScene scene(options);
    AnalyticsProbe probe;
    int foodAtLineFive = -1;
    int savedFoodAtLineFive = -1;
    int marksAtStepSix = -2;
    // Reads both the model and the file, so the food must be counted and saved before step 5 is
    // reported.
    probe.At["Onboarding:Step_5"] = [&] {
        foodAtLineFive = scene.Data().CurrentFoodCount;
        savedFoodAtLineFive = SaveFile::Read(scene.SaveFilePath())->CurrentFoodCount;
    };
    probe.At["Onboarding:Step_6"] = [&] { marksAtStepSix = MarksAllowed(scene); };
    scene.Frames(1);
    scene.Wait(1.1);

    scene.Tap("box");
    scene.Tap("claim");
    EXPECT_EQ(foodAtLineFive, 1);
    EXPECT_EQ(savedFoodAtLineFive, 1);

    scene.Wait(1);
    scene.Tap("next");
    scene.TapEnclosure(AnimalKind::Zebra);
    EXPECT_EQ(marksAtStepSix, 0);
}

} // namespace
} // namespace zoo
