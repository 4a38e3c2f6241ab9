/*
 * Plays the way from the box overlay to a paid offer in a whole test scene: it taps the button and
 * the offer, checks the opened address and the analytics event, then moves the clock and expects
 * the boxes.
 */
#include "engine/base/TimeSpan.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::test::TestScene;
using zoo::test::TestSceneOptions;

// The offer wall as the player reaches it: the box overlay's button, an offer's tap, the reward later.
TEST(OfferWallInGame, OverlayButtonLeadsToAnOfferAndItsReward) {
    TestSceneOptions options;
    options.SavedGame = [](zoo::GameData& data) { data.TutorialStep = 8; };
    TestScene game(options);
    game.Frames(1);
    // The overlay fades in before it takes taps.
    game.Wait(1.2);

    game.Tap("more-boxes");
    game.Wait(0.5);
    ASSERT_TRUE(game.IsPopupOnScreen("OfferWall"));
    game.Tap("popup:OfferWall:offer");

    const std::vector<std::string>& opened = game.App().GetAddressOpener().Opened();
    ASSERT_EQ(opened.size(), 1U);
    // A search back from position 0 can match just the start of the address, which leaves the
    // random ending open.
    EXPECT_EQ(
        opened[0].rfind("https://play.example.com/store/apps/details?id=com.ostrel.puzzleharbour&referrer="
                        "zooisles-cohort:1.0.0-current:1.0.0-video-offerwall-puzzle_harbour-",
                        0),
        0U)
        << opened[0];
    EXPECT_EQ(game.AnalyticsEvents().Count("OpenLink:puzzle_harbour"), 1);
    ASSERT_TRUE(game.Data().WaitingReward);

    const int before = game.Data().RemainingBoxes();
    game.Clock().Advance(engine::TimeSpan::FromMinutes(5));
    game.Frames(2);
    // Thirty boxes are added up to a ceiling of 50, so 10 would become 40 and 30 would become 50.
    EXPECT_EQ(game.Data().RemainingBoxes(), std::min(50, before + 30));
    EXPECT_FALSE(game.Data().WaitingReward);
}

} // namespace
