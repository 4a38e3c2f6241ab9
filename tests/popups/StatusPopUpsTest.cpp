#include "engine/LogCapture.h"
#include "views/ZooTestWorld.h"

#include <gtest/gtest.h>

using namespace zoo;
using namespace zoo::testing;

namespace {

NoBoxesView& NoBoxes() {
    NoBoxesView* view = NoBoxesPopUpHandler::Instance->View();
    EXPECT_NE(view, nullptr);
    return *view;
}

} // namespace

TEST(NoBoxesPopUp, CountsDownTheHoursPartAndClosesItselfAtTheRefill) {
    ZooTestWorld world;
    world.RunFor(0.2);
    struct Case {
        engine::TimeSpan left;
        const char* text;
    };
    for (const Case& c :
         {Case{engine::TimeSpan(1, 2, 3), "01:02:03"}, Case{engine::TimeSpan(1, 2, 0, 0), "02:00:00"}}) {
        SCOPED_TRACE(c.text);
        world.Frames(1);
        NoBoxesPopUpHandler::Instance->ShowPopUp(world.clock.UtcNow() + c.left);
        world.Frames(1);
        EXPECT_EQ(NoBoxes().countdownText->Text(), c.text);
    }
    ASSERT_TRUE(world.IsPopupOnScreen("NoBoxes"));

    NoBoxesPopUpHandler::Instance->ShowPopUp(world.clock.UtcNow() + engine::TimeSpan(0, 0, 1));
    world.RunFor(1.3);
    EXPECT_TRUE(world.LivePopup("NoBoxes")->IsHiding() || world.LivePopup("NoBoxes")->IsHidden())
        << "the popup closes itself when the refill time has come";
    world.RunFor(0.3);
    EXPECT_TRUE(world.LivePopup("NoBoxes")->IsHidden());
}

TEST(NoBoxesPopUp, ATimeAlreadyPassedClosesOnTheFirstFixedStep) {
    ZooTestWorld world;
    world.RunFor(0.2);
    NoBoxesPopUpHandler::Instance->ShowPopUp(world.clock.UtcNow() - engine::TimeSpan(0, 5, 0));
    world.Frames(2);
    EXPECT_FALSE(world.IsPopupOnScreen("NoBoxes"));
    EXPECT_NE(NoBoxes().countdownText->Text().front(), '-') << "never a negative time";
}

TEST(NoBoxesPopUp, ItsButtonIsReplacedNotAddedAndLeadsToTheOfferWall) {
    ZooTestWorld world;
    world.RunFor(0.2);
    const engine::DateTime refill = world.clock.UtcNow() + engine::TimeSpan(3, 0, 0);
    NoBoxesPopUpHandler::Instance->ShowPopUp(refill);
    int earlier = 0;
    NoBoxes().OnButtonClicked = [&earlier] { ++earlier; };
    NoBoxesPopUpHandler::Instance->ShowPopUp(refill);
    world.RunFor(0.3);

    world.Tap(NoBoxes().button->GetGameObject());

    EXPECT_EQ(earlier, 0) << "showing again replaced the action";
    EXPECT_FALSE(world.IsPopupOnScreen("NoBoxes"));
    EXPECT_TRUE(world.IsPopupOnScreen("OfferWall"));
}

TEST(FeedAnimalsPopUp, ItsButtonRaisesTheHandlersCallbackOnceHoweverOftenItWasShown) {
    ZooTestWorld world;
    world.RunFor(0.2);
    int clicks = 0;
    FeedAnimalsPopUpHandler::Instance->OnButtonClick.Add([&clicks] { ++clicks; });
    FeedAnimalsPopUpHandler::Instance->ShowPopUp();
    world.RunFor(0.3);
    FeedAnimalsPopUpHandler::Instance->HidePopUp();
    world.RunFor(0.3);
    FeedAnimalsPopUpHandler::Instance->ShowPopUp(); // the same, kept popup instance
    world.RunFor(0.3);
    ASSERT_NE(FeedAnimalsPopUpHandler::Instance->View(), nullptr);
    world.Tap(FeedAnimalsPopUpHandler::Instance->View()->Button->GetGameObject());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(world.IsPopupOnScreen("FeedAnimals")) << "the game controller's listener hides it";
}

TEST(IslandCompletedPopUp, ItsButtonHidesItLogsAndMovesOnOnce) {
    ZooTestWorld world;
    world.RunFor(0.2);
    engine::LogCapture log;
    int moves = 0;
    IslandCompletedPopUpHandler::Instance->OnNextIsland.Add([&moves] { ++moves; });
    IslandCompletedPopUpHandler::Instance->OnIslandFinished();
    world.RunFor(0.3);
    IslandCompletedPopUpHandler::Instance->ShowPopUp(); // shown again on the same popup instance
    world.RunFor(0.3);
    ASSERT_TRUE(world.IsPopupOnScreen("IslandCompleted"));

    world.Tap(IslandCompletedPopUpHandler::Instance->View()->button->GetGameObject());
    EXPECT_FALSE(world.IsPopupOnScreen("IslandCompleted"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "WorldUnlocked"));
    EXPECT_EQ(moves, 1) << "one move per click, however often the popup was shown";
}

TEST(ComebackSoonPopUp, ItsButtonClosesThePopupItSitsOn) {
    ZooTestWorld world;
    world.RunFor(0.2);
    engine::Popup& popup = *world.catalogue->Get("ComingSoon");
    popup.Show();
    world.RunFor(0.3);
    ASSERT_TRUE(popup.IsVisible());
    world.Tap(popup.FindButton("close")->GetGameObject());
    world.RunFor(0.3);
    EXPECT_TRUE(popup.IsHidden());
}
