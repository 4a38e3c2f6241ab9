#include "engine/TimeSpan.h"
#include "platform/LocalNotifications.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/GameDriver.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using engine::DateTime;
using engine::TimeSpan;
using testing::HasSubstr;
using testing::Not;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;
using zoo::test::GameDriver;

const std::filesystem::path SourceTree = ZOO_SOURCE_DIR;

// A game whose feeding lesson is over, with its first zebra.
void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
}

// When the pending reminder with this title is due; fails the test when there is not exactly one.
std::string PendingAt(const GameDriver& driver, const std::string& title) {
    const platform::LocalNotification* found = nullptr;
    int count = 0;
    for (const platform::LocalNotification& notification : driver.Reminders().Scheduled()) {
        if (notification.Title == title) {
            found = &notification;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << title;
    return found ? found->DeliveryTime.ToIsoString() : "none";
}

TEST(BoxesAndReminders, ARelaunchWithdrawsTheRemindersOfTheEarlierRun) {
    GameDriver driver(SourceTree, GameDriver::Notifications::Desktop);
    driver.WriteSave(LessonDone);
    ASSERT_TRUE(driver.Play("relaunch-reminders.script"));

    // The first run's free boxes fell due during the second run's play: nothing may have been shown.
    EXPECT_THAT(driver.PlayerLog(), Not(HasSubstr("Notification on gameRewards")));
    EXPECT_TRUE(driver.Reminders().Displayed().empty());
    // Only the latest background phase's two, from the state of that moment.
    EXPECT_EQ(driver.Reminders().Scheduled().size(), 2u);
    const sGameData saved = driver.Saved();
    const DateTime starves = zoo::test::SavedEnclosure(saved, AnimalKind::Zebra).animalLifeExpiration->at(0);
    EXPECT_EQ(PendingAt(driver, "HURRY!"), (starves - TimeSpan::FromHours(4)).ToIsoString());
    EXPECT_EQ(PendingAt(driver, "FREE BOXES!"), saved.fillUpTime.ToIsoString());
}

} // namespace
