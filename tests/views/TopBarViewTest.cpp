#include "state/EnclosureData.h"
#include "state/IslandData.h"
#include "views/ZooTestWorld.h"

#include <gtest/gtest.h>

using namespace zoo;
using namespace zoo::testing;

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
        scene.Step(FrameSeconds);
    }
    EXPECT_EQ(text->Text(), "");
    EXPECT_EQ(food->Text(), "");
    EXPECT_EQ(bar->PreviousValue(), -1);
    TopBarView::Show(); // no animator: nothing to do, and no failure
}

TEST(TopBarView, ShowsTheIslandProgressAndRedrawsItOnlyWhenTheCountChanges) {
    ZooTestWorld world;
    world.RunFor(0.2);
    EXPECT_EQ(world.islandText->Text(), "0/12") << "the first progress after start is always drawn";
    EXPECT_EQ(world.islandBar->Value(), 0);
    EXPECT_EQ(world.foodText->Text(), "0");

    // A change of only the maximum is not drawn.
    world.topBar->SetProgress(0, 13);
    EXPECT_EQ(world.islandText->Text(), "0/12");
    EXPECT_EQ(world.topBar->MaxValue(), 12);

    world.Data().Islands()[0]->Enclosures()[0]->AddAnimal();
    world.Data().CurrentFoodCount = 12;
    world.RunFor(0.1);
    EXPECT_EQ(world.islandText->Text(), "1/12");
    EXPECT_FLOAT_EQ(world.islandBar->Value(), 1.0F / 12);
    EXPECT_EQ(world.foodText->Text(), "12");
}

TEST(TopBarView, AfterTheLastIslandTheFoodStillCounts) {
    ZooTestWorld world;
    world.RunFor(0.2);
    world.Data().CurrentIslandIndex = 2;
    world.Data().CurrentFoodCount = 7;
    world.RunFor(0.1);
    EXPECT_EQ(world.foodText->Text(), "7");
}

TEST(TopBarView, HideThenShowLeavesTheBarShown) {
    ZooTestWorld world;
    world.RunFor(0.2);
    EXPECT_TRUE(world.topBarAnimator->GetBool("Show")) << "normal play shows the bar";
    TopBarView::Hide();
    EXPECT_FALSE(world.topBarAnimator->GetBool("Show"));
    TopBarView::Show();
    EXPECT_TRUE(world.topBarAnimator->GetBool("Show"));
}
