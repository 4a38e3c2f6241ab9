/*
 * Runs the smaller status popups inside a full game scene, such as the countdown to new boxes, the
 * feeding reminder and the completed island. A test shows a popup through its handler or straight
 * from the catalogue, waits for it to open, taps a control by popup and control name, and checks
 * what follows. Several tests show the same kept popup twice, because actions attached at each
 * show must not pile up.
 */
#include "engine/base/LogCapture.h"
#include "engine/base/TimeSpan.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/TextLabel.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/FeedAnimalsView.h"
#include "popups/IslandCompleteView.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoBoxesView.h"
#include "popups/NoFoodPopUpHandler.h"
#include "popups/NoVideoPopUpHandler.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace zoo;
using zoo::test::TestScene;

namespace {

// Call it after a show, which is what gives the handler a view to return.
NoBoxesView& NoBoxes() {
    NoBoxesView* view = NoBoxesPopUpHandler::Instance->View();
    EXPECT_NE(view, nullptr);
    return *view;
}

} // namespace

TEST(NoBoxesPopUp, CountsDownTheHoursPartAndClosesItselfAtTheRefill) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    struct Case {
        engine::TimeSpan left;
        const char* text;
    };
    // Three arguments are hours, minutes and seconds; four start with days. One day and two hours
    // are 26 hours, yet the label reads 02:00:00, because it prints the hours part and leaves the
    // day out.
    for (const Case& c :
         {Case{engine::TimeSpan(1, 2, 3), "01:02:03"}, Case{engine::TimeSpan(1, 2, 0, 0), "02:00:00"}}) {
        SCOPED_TRACE(c.text);
        // Half a second over: the countdown drops the fraction, and the frames move the clock on.
        NoBoxesPopUpHandler::Instance->ShowPopUp(scene.Clock().UtcNow() + c.left +
                                                 engine::TimeSpan::FromSeconds(0.5));
        // The two frames use up some of the spare half second but not all of it, so the whole
        // seconds still match the expected text.
        scene.Frames(2);
        EXPECT_EQ(NoBoxes().countdownText->Text(), c.text);
    }
    ASSERT_TRUE(scene.IsPopupOnScreen("NoBoxes"));

    // The refill is now one second away, on a popup that is already open, so this show must also
    // replace the earlier target time.
    NoBoxesPopUpHandler::Instance->ShowPopUp(scene.Clock().UtcNow() + engine::TimeSpan(0, 0, 1));
    scene.Wait(1.3);
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes")) << "the popup closes itself when the refill time has come";
    // After 1.3 seconds the popup only has to be off the screen. The extra time lets the hide run
    // to its end, when the state reads hidden.
    scene.Wait(0.3);
    EXPECT_EQ(scene.Query("popup NoBoxes"), "hidden");
}

TEST(NoBoxesPopUp, ATimeAlreadyPassedClosesOnTheFirstFixedStep) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    NoBoxesPopUpHandler::Instance->ShowPopUp(scene.Clock().UtcNow() - engine::TimeSpan(0, 5, 0));
    scene.Frames(2);
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));
    // The label is read after the popup has closed, which works because the kept instance still
    // has its view.
    EXPECT_NE(NoBoxes().countdownText->Text().front(), '-') << "never a negative time";
}

TEST(NoBoxesPopUp, ItsButtonIsReplacedNotAddedAndLeadsToTheOfferWall) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    // Three hours away, so the countdown cannot close the popup before the tap.
    const engine::DateTime refill = scene.Clock().UtcNow() + engine::TimeSpan(3, 0, 0);
    NoBoxesPopUpHandler::Instance->ShowPopUp(refill);
    int earlier = 0;
    // Overwrites the action the first show installed. The second show must put its own in this
    // place: were both to run, or the old one to stay, the counter would leave zero.
    NoBoxes().OnButtonClicked = [&earlier] { ++earlier; };
    NoBoxesPopUpHandler::Instance->ShowPopUp(refill);
    scene.Wait(0.3);

    scene.Tap("popup:NoBoxes:offers");

    EXPECT_EQ(earlier, 0) << "showing again replaced the action";
    EXPECT_FALSE(scene.IsPopupOnScreen("NoBoxes"));
    EXPECT_TRUE(scene.IsPopupOnScreen("OfferWall"));
}

TEST(StatusPopUps, EachHandlerShowsItsOwnPopup) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    // No time passes between the shows and the queries, so both popups are still in their opening
    // phase and read showing rather than visible.
    NoFoodPopUpHandler::Instance->ShowPopUp();
    NoVideoPopUpHandler::Instance->ShowPopUp();
    EXPECT_EQ(scene.Query("popup NoFood"), "showing");
    EXPECT_EQ(scene.Query("popup NoVideos"), "showing");
}

TEST(FeedAnimalsPopUp, ItsButtonRaisesTheHandlersCallbackOnceHoweverOftenItWasShown) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    int clicks = 0;
    // This listener joins the ones already on the handler, so a single tap both counts here and
    // sets off the game's own reaction.
    FeedAnimalsPopUpHandler::Instance->OnButtonClick.Add([&clicks] { ++clicks; });
    FeedAnimalsPopUpHandler::Instance->ShowPopUp();
    scene.Wait(0.3);
    FeedAnimalsPopUpHandler::Instance->HidePopUp();
    scene.Wait(0.3);
    FeedAnimalsPopUpHandler::Instance->ShowPopUp(); // the same, kept popup instance
    scene.Wait(0.3);
    scene.Tap("popup:FeedAnimals:feed");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scene.IsPopupOnScreen("FeedAnimals")) << "the game controller's listener hides it";
    EXPECT_EQ(scene.Focused(), AnimalKind::Zebra) << "and goes to the hungry animals";
}

TEST(IslandCompletedPopUp, ItsButtonHidesItLogsAndMovesOnOnce) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    // Starts capturing before the popup is shown, so that the entry made by the click cannot be
    // missed.
    engine::LogCapture log;
    int moves = 0;
    IslandCompletedPopUpHandler::Instance->OnNextIsland.Add([&moves] { ++moves; });
    // The first show comes from the island event, the second from a direct call, and both use the
    // same popup.
    IslandCompletedPopUpHandler::Instance->OnIslandFinished();
    scene.Wait(0.3);
    IslandCompletedPopUpHandler::Instance->ShowPopUp(); // shown again on the same popup instance
    scene.Wait(0.3);
    ASSERT_TRUE(scene.IsPopupOnScreen("IslandCompleted"));

    scene.Tap("popup:IslandCompleted:next");
    EXPECT_FALSE(scene.IsPopupOnScreen("IslandCompleted"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "WorldUnlocked"));
    EXPECT_EQ(moves, 1) << "one move per click, however often the popup was shown";
    EXPECT_EQ(scene.Data().CurrentIslandIndex, 1);
}

TEST(ComebackSoonPopUp, EachOfItsControlsClosesThePopupItSitsOn) {
    // Each control gets a scene of its own, as the tap closes the popup and the next control needs
    // it open again.
    for (const char* control : {"close", "ok"}) {
        SCOPED_TRACE(control);
        TestScene scene(test::InNormalPlay());
        scene.Wait(0.2);
        engine::Popup& popup = *engine::PopupCatalogue::Current().Get("ComingSoon");
        popup.Show();
        // Long enough for the opening to finish, so that the tap meets a popup that is fully
        // visible.
        scene.Wait(0.4);
        ASSERT_TRUE(popup.IsVisible());
        scene.Tap("popup:ComingSoon:" + std::string(control));
        scene.Wait(0.3);
        EXPECT_TRUE(popup.IsHidden());
    }
}
