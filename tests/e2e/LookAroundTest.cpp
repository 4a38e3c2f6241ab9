// Looking at the islands already opened, played on the real scene: a drag or the side arrows, the pens
// of the island looked at, the badge of an island out of view that needs care, and the game's own camera
// moves ending the look.

#include "flow/LookAround.h"

#include "Screenshot.h"
#include "engine/scene/CameraBrain.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"
#include "session/BackOut.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/sGameData.h"
#include "support/TestScene.h"
#include "views/EnclosureSigns.h"
#include "views/IslandArrowsView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;
using zoo::test::TestScene;

// Island 1 current and empty, every pen of island 0 full, all fed at the start of the session.
void OnIslandOne(GameData& game) {
    game.TutorialStep = 8;
    game.CurrentIslandIndex = 1;
    game.CurrentFoodCount = 1;
    for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
        for (int i = 0; i < enclosure->MaxNumAnimals(); ++i) {
            enclosure->AddAnimal();
        }
    }
}

void SetHoursLeft(sGameData& snapshot, AnimalKind kind, int slot, double hours) {
    for (auto& [key, enclosure] : snapshot.enclosures) {
        if (key == kind) {
            enclosure.animalLifeExpiration->at(static_cast<std::size_t>(slot)) =
                zoo::test::ScriptStart().AddHours(hours);
        }
    }
}

} // namespace

TEST(LookAround, APlayerOnIslandOneLooksBackToFeedTheZebrasOnAPhone) {
    TestScene driver(zoo::test::ForScripts());
    driver.Session().Resize(390, 844);
    ASSERT_TRUE(driver.Play("onboarding.script"));
    ASSERT_TRUE(driver.Play("island0.script"));
    ASSERT_TRUE(driver.Play("look-back.script"));
    zoo::test::KeepScreenshot(driver.Session(), "look-back-island0");

    // Looking is a view, not progress: the save still has island 1 as the current island.
    const sGameData saved = driver.Saved();
    EXPECT_EQ(saved.currentIslandId, 1);
    EXPECT_NEAR((zoo::test::SavedEnclosure(saved, AnimalKind::Zebra).animalLifeExpiration->at(1) -
                 driver.Session().Clock()->UtcNow())
                    .TotalHours(),
                24.0, 0.01);
}

TEST(LookAround, ABadgeLeadsToAnIslandOutOfViewWithAHungryOrDeadAnimalUntilItIsCaredFor) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(OnIslandOne, [](sGameData& snapshot) {
        SetHoursLeft(snapshot, AnimalKind::Zebra, 0, 8);
        SetHoursLeft(snapshot, AnimalKind::Hippo, 0, 1);
    });
    ASSERT_TRUE(driver.Play("look-badge.script"));
    zoo::test::KeepScreenshot(driver.Session(), "look-badge");
    ASSERT_TRUE(driver.Play("look-badge-care.script"));
}

TEST(LookAround, EscapeOrAClaimZoomingIntoIslandOneEndsTheLookAtIslandZero) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(OnIslandOne);
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(2);
    // The look camera takes over from the pose on screen, so the view starts moving with no blend.
    const auto* brain = session.Scene().Scene().FindObjectOfType<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    driver.Tap("look:left");
    session.Runner().RunFrames(3);
    EXPECT_EQ(brain->LiveCamera(), zoo::LookAround::Instance->lookCamera.Get());
    EXPECT_FALSE(brain->IsBlending());
    session.Runner().RunFor(1);
    ASSERT_EQ(session.Query("viewing", {}), "0");
    // Escape is the way back too.
    EXPECT_TRUE(zoo::BackOut(session));
    session.Runner().RunFor(1);
    EXPECT_EQ(session.Query("viewing", {}), "1");
    EXPECT_FALSE(zoo::LookAround::Instance->IsLooking());
    EXPECT_FALSE(zoo::BackOut(session));

    driver.Tap("look:left");
    session.Runner().RunFor(1);
    ASSERT_EQ(session.Query("viewing", {}), "0");

    // A box gives food or an animal at random: food leaves the look alone, an animal zooms into its pen.
    for (int box = 0; box < 20 && session.Query("focused", {}) == "none"; ++box) {
        EXPECT_EQ(session.Query("viewing", {}), "0") << "box " << box;
        driver.Tap("box");
        session.Runner().RunFor(3);
        driver.Tap("claim");
        session.Runner().RunFor(3);
    }
    ASSERT_NE(session.Query("focused", {}), "none");
    EXPECT_EQ(session.Query("viewing", {}), "1");
    EXPECT_FALSE(zoo::LookAround::Instance->IsLooking());

    driver.Tap("leave");
    session.Runner().RunFor(2);
    EXPECT_EQ(session.Query("focused", {}), "none");
    EXPECT_EQ(session.Query("viewing", {}), "1");
    EXPECT_FALSE(zoo::LookAround::Instance->IsLooking());
}

// The signs name only the pens of the island on screen, and follow the look to the island looked at. A
// window this wide shows the neighbouring island's pens at its edge, unnamed.
TEST(LookAround, TheSignsNameOnlyThePensOfTheIslandOnScreen) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(OnIslandOne);
    zoo::GameSession& session = driver.Session();
    session.Resize(2400, 720);
    session.Start();
    session.Runner().RunFor(2);
    const auto* signs = session.Scene().Scene().FindObjectOfType<zoo::EnclosureSigns>();
    ASSERT_NE(signs, nullptr);
    const GameData layout;
    const auto expectNamed = [&](int viewed) {
        SCOPED_TRACE("viewing island " + std::to_string(viewed));
        int named = 0;
        for (int island = 0; island < 2; ++island) {
            for (const auto& enclosure : layout.Islands()[static_cast<std::size_t>(island)]->Enclosures()) {
                const auto sign =
                    std::find_if(signs->signs.begin(), signs->signs.end(),
                                 [&](const auto& entry) { return entry.kind == enclosure->AnimalKind(); });
                ASSERT_NE(sign, signs->signs.end());
                const bool shown = sign->label->GetGameObject().ActiveInHierarchy();
                named += shown ? 1 : 0;
                EXPECT_TRUE(!shown || island == viewed) << zoo::AnimalKindName(enclosure->AnimalKind());
            }
        }
        EXPECT_GT(named, 0);
    };
    expectNamed(1);
    driver.Tap("look:left");
    session.Runner().RunFor(1);
    ASSERT_EQ(session.Query("viewing", {}), "0");
    expectNamed(0);
}

// Looking around belongs to the island view with the box at hand: inside a pen the arrows give way.
TEST(LookAround, TheArrowsGiveWayInsideAPen) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(OnIslandOne);
    zoo::GameSession& session = driver.Session();
    session.Start();
    session.Runner().RunFor(2);
    const auto* arrows = session.Scene().Scene().FindObjectOfType<zoo::IslandArrowsView>();
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(arrows->leftButton->GetGameObject().ActiveSelf());

    driver.Tap("enclosure:Alpaca");
    session.Runner().RunFor(2);
    ASSERT_EQ(session.Query("focused", {}), "Alpaca");
    EXPECT_FALSE(arrows->leftButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(session.Query("viewing", {}), "1");

    driver.Tap("leave");
    session.Runner().RunFor(2);
    EXPECT_TRUE(arrows->leftButton->GetGameObject().ActiveSelf());
}
