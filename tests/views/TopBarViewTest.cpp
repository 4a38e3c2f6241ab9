/*
 * Checks the top bar at two levels: alone in a bare engine scene, where it must stay idle, and
 * inside the full test scene, where changes to game data must reach its labels and progress bar.
 * The full-scene tests wait first so that the bar has drawn before they read it.
 */
#include "views/TopBarView.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextLabel.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace zoo;
using zoo::test::TestScene;

TEST(TopBarView, BeforeWiringNothingIsUpdated) {
    engine::Scene scene;
    TopBarView* bar = nullptr;
    engine::TextLabel* text = nullptr;
    engine::TextLabel* food = nullptr;
    {
        engine::Scene::BuildScope build(scene);
        engine::GameObject& object = scene.CreateGameObject("TopBar");
        bar = &object.AddComponent<TopBarView>();
        text = &object.AddComponent<engine::TextLabel>();
        food = &scene.CreateGameObject("Food").AddComponent<engine::TextLabel>();
        bar->progressText = text;
        bar->foodCounter = food;
    }
    for (int i = 0; i < 5; ++i) {
        scene.Step(TestScene::FrameSeconds);
    }
    EXPECT_EQ(text->Text(), "");
    EXPECT_EQ(food->Text(), "");
    // -1 is no possible animal count, so it shows that no progress has been taken in yet.
    EXPECT_EQ(bar->PreviousValue(), -1);
    TopBarView::Show(); // no animator: nothing to do, and no failure
}

TEST(TopBarView, ShowsTheIslandProgressAndRedrawsItOnlyWhenTheCountChanges) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    TopBarView& bar = scene.Get<TopBarView>();
    EXPECT_EQ(bar.progressText->Text(), "0/12") << "the first progress after start is always drawn";
    EXPECT_EQ(bar.progressor->Value(), 0);
    EXPECT_EQ(bar.foodCounter->Text(), "0");

    // A change of only the maximum is not drawn.
    bar.SetProgress(0, 13);
    EXPECT_EQ(bar.progressText->Text(), "0/12");
    EXPECT_EQ(bar.MaxValue(), 12);

    test::AddAnimals(scene.Data(), AnimalKind::Zebra, 1);
    scene.Data().CurrentFoodCount = 12;
    scene.Wait(0.1);
    EXPECT_EQ(bar.progressText->Text(), "1/12");
    // The float literal matters: integer 1 / 12 would give 0.
    EXPECT_FLOAT_EQ(bar.progressor->Value(), 1.0F / 12);
    EXPECT_EQ(bar.foodCounter->Text(), "12");
}

TEST(TopBarView, HideThenShowLeavesTheBarShown) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    EXPECT_TRUE(scene.IsTopBarShown()) << "normal play shows the bar";
    TopBarView::Hide();
    // Read with no wait in between, so the shown state must change within the call itself.
    EXPECT_FALSE(scene.IsTopBarShown());
    TopBarView::Show();
    EXPECT_TRUE(scene.IsTopBarShown());
}
