// What the player is told after opening an offer, played on the real scene: the wall's note and the
// countdown beside "More Boxes", and the note when the page could not be opened.

#include "Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/AddressOpener.h"
#include "engine/system/Application.h"
#include "engine/ui/TextLabel.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using zoo::GameData;
using zoo::test::TestScene;

engine::GameObject& Named(zoo::GameSession& session, const std::string& name) {
    for (engine::GameObject* root : session.Scene().Scene().RootObjects()) {
        if (engine::Transform* found = root->GetTransform().FindDeep(name)) {
            return found->GetGameObject();
        }
    }
    throw std::runtime_error("the scene has no \"" + name + "\"");
}

// The label's text while it is on screen, or "(hidden)".
std::string Shown(zoo::GameSession& session, const std::string& name) {
    engine::GameObject& object = Named(session, name);
    if (!object.ActiveInHierarchy()) {
        return "(hidden)";
    }
    return object.GetComponent<engine::TextLabel>()->Text();
}

} // namespace

TEST(OfferNote, AnOpenedOfferSaysWhenItsBoxesComeAndCountsDownBesideMoreBoxes) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(1);
    EXPECT_EQ(Shown(session, "RewardTimerText"), "(hidden)") << "no reward pending yet";

    ASSERT_TRUE(driver.Play("offer-note.script"));
    zoo::test::KeepScreenshot(session, "offer-note");
    // One second of frames after the tap.
    EXPECT_EQ(Shown(session, "NoteText"), "Come back in 4:59 for 30 boxes");
    EXPECT_EQ(Shown(session, "RewardTimerText"), "+30 boxes in 4:59");

    session.Clock()->Advance(engine::TimeSpan::FromMinutes(3));
    session.Runner().RunFor(1);
    EXPECT_EQ(Shown(session, "NoteText"), "Come back in 1:58 for 30 boxes");
    EXPECT_EQ(Shown(session, "RewardTimerText"), "+30 boxes in 1:58");

    // Once the boxes came, nothing is pending any more.
    session.Clock()->Advance(engine::TimeSpan::FromMinutes(2));
    session.Runner().RunFor(1);
    EXPECT_EQ(session.Query("boxes", {}), "50");
    EXPECT_EQ(Shown(session, "RewardTimerText"), "(hidden)");
    EXPECT_EQ(Shown(session, "NoteText"), "(hidden)");
}

TEST(OfferNote, ThePageThatNoProgramCouldOpenIsNamedInTheNote) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; });
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.App().SetAddressOpener(engine::AddressOpener::Spawning("/nonexistent/zoo-isles-opener"));
    ASSERT_TRUE(driver.Play("offer-note.script"));
    EXPECT_EQ(Shown(session, "NoteText"), "No program could open the page. Come back in 4:59 for 30 boxes");
    // The boxes still come, and the countdown beside "More Boxes" keeps its short form.
    EXPECT_EQ(Shown(session, "RewardTimerText"), "+30 boxes in 4:59");
}
