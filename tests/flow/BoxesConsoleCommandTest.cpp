/*
 * Runs the "Boxes" console command against a full test game and checks the box count, the reply,
 * the counter on screen and the analytics event. StartScene builds a game, hands the fixture's
 * console to a new command component and runs one frame, after which the command can be executed.
 * Destroying the game and starting another shows that the same console then serves the new one.
 */
#include "flow/BoxesConsoleCommand.h"

#include "engine/base/LogCapture.h"
#include "engine/scene/Scene.h"
#include "platform/DeveloperConsole.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using zoo::BoxesConsoleCommand;
using zoo::test::TestScene;

// The console belongs to the application and outlives the scenes it serves.
class BoxesConsoleCommandTest : public ::testing::Test {
protected:
    void StartScene() {
        game = std::make_unique<TestScene>();
        {
            engine::Scene::BuildScope build(game->GetScene());
            auto& command = game->GetScene().CreateGameObject("Console").AddComponent<BoxesConsoleCommand>();
            // Must be set before the first frame: a component that gets there without a console
            // logs an error, as NeedsAConsole shows.
            command.Console = &console;
        }
        game->Frames(1);
    }

    platform::DeveloperConsole console{true};
    std::unique_ptr<TestScene> game;
};

TEST_F(BoxesConsoleCommandTest, AddsBoxesUpToTheCap) {
    StartScene();
    ASSERT_TRUE(console.HasCommand("Boxes"));
    // A new game's first frame has already brought the first refill.
    const int before = game->Data().RemainingBoxes();
    // At the cap nothing could be added, and the event expected below would not be sent.
    ASSERT_LT(before, 50);
    game->AnalyticsEvents().Clear();

    EXPECT_TRUE(console.Execute("Boxes"));
    EXPECT_EQ(game->Data().RemainingBoxes(), 50);
    EXPECT_EQ(console.Output().back(), "50 of 50 boxes");
    game->Frames(1);
    EXPECT_EQ(game->BoxCounterText(), "50/50");
    // Only the boxes that fitted are reported.
    ASSERT_EQ(game->AnalyticsEvents().Count("AddedBoxes"), 1);
    for (const platform::AnalyticsEvent& event : game->AnalyticsEvents().Events()) {
        if (event.Id == "AddedBoxes") {
            // The value is the difference, not the cap: starting from 10 boxes it would be 40.
            EXPECT_EQ(event.Value, static_cast<float>(50 - before));
        }
    }

    // At the cap the command still succeeds, but it adds nothing and sends no second event.
    EXPECT_TRUE(console.Execute("Boxes"));
    EXPECT_EQ(game->Data().RemainingBoxes(), 50);
    EXPECT_EQ(game->AnalyticsEvents().Count("AddedBoxes"), 1);
}

TEST_F(BoxesConsoleCommandTest, CommandServesWhateverGameRunsNow) {
    StartScene();
    game.reset();
    EXPECT_FALSE(console.Execute("Boxes"));
    StartScene();
    EXPECT_TRUE(console.Execute("Boxes"));
    EXPECT_EQ(game->Data().RemainingBoxes(), 50);
}

TEST(BoxesConsoleCommand, NeedsAConsole) {
    engine::Scene scene;
    {
        engine::Scene::BuildScope build(scene);
        scene.CreateGameObject("Console").AddComponent<BoxesConsoleCommand>();
    }
    engine::LogCapture log;
    scene.Step(1.0 / 60);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no console"));
}

} // namespace
