#include "engine/system/Application.h"
#include "engine/system/Preferences.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using testing::HasSubstr;
using testing::Not;
using zoo::test::TestScene;

// prefs.json is the player's to edit: a first version stored there is data in the link, never a
// part of it that adds a parameter or breaks the address.
TEST(OfferLinks, AStoredVersionIsEncodedIntoTheLinkAsData) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](zoo::GameData& game) {
        game.TutorialStep = 8;
        game.GetEnclosuresByAnimal(zoo::AnimalKind::Zebra)->AddAnimal();
    });
    // As prefs.json held it when the game started.
    engine::Preferences& preferences = driver.Session().App().GetPreferences();
    preferences.SetString("originalVersion", "0.9&id=com.other x#");
    preferences.SetString("previousVersion", "0.9");
    preferences.SetString("currentVersion", "0.9");
    ASSERT_TRUE(driver.Play("offer.script"));

    const std::string log = driver.PlayerLog();
    EXPECT_THAT(log, HasSubstr("Opening the address https://play.example.com/store/apps/"
                               "details?id=com.ostrel.puzzleharbour&referrer=zooisles-cohort:0.9%26id%3Dcom."
                               "other%20x%23-current:"));
    EXPECT_THAT(log, Not(HasSubstr("&id=com.other")));
}

} // namespace
