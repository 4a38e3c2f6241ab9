/*
 * Shows a popup on a fresh scene, taps one of its closing controls and checks that the popup
 * reports itself hidden and the box is on screen. The popup and control names come as pairs from
 * the list at the end, so another popup is covered by adding its pairs there. The half-second
 * waits give the popup time to appear before the tap and to go before the query.
 */
#include "engine/ui/PopupCatalogue.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using zoo::test::TestScene;
using zoo::test::TestSceneOptions;

// Every popup that has an OK control as well as its × closes from either.
class PopupClosingControl : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(PopupClosingControl, ClosesThePopup) {
    const auto [popup, control] = GetParam();
    TestSceneOptions options;
    options.SavedGame = [](zoo::GameData& data) { data.TutorialStep = 8; };
    TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.2);
    engine::PopupCatalogue::Current().Get(popup)->Show();
    scene.Wait(0.5);
    ASSERT_TRUE(scene.IsPopupOnScreen(popup));

    scene.Tap("popup:" + std::string(popup) + ":" + std::string(control));
    scene.Wait(0.5);
    EXPECT_EQ(scene.Query("popup " + std::string(popup)), "hidden");
    EXPECT_TRUE(scene.IsOnScreen("box"));
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupClosingControl,
                         testing::Values(std::pair{"NoFood", "ok"}, std::pair{"NoFood", "close"},
                                         std::pair{"NoVideos", "ok"}, std::pair{"NoVideos", "close"},
                                         std::pair{"BoxesReward", "ok"}, std::pair{"BoxesReward", "close"},
                                         std::pair{"ComingSoon", "ok"}, std::pair{"ComingSoon", "close"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the pair NoFood and ok becomes NoFood_ok.
                             return std::string(info.param.first) + "_" + info.param.second;
                         });

} // namespace
