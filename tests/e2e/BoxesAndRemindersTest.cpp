/*
 * Plays scripted sessions from prepared saves and checks the stock of boxes and the reminders that
 * come of them. A test writes its save before the first script, because that state is what the run
 * starts from: a function shapes the GameData, and in most tests a second one edits the sGameData.
 * After the script it compares the pending reminders, the log, the event counts or the save read
 * back. Expected times are derived from the saved values or from ScriptStart(), not from fixed
 * dates.
 */
#include "engine/base/TimeSpan.h"
#include "platform/LocalNotifications.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using engine::DateTime;
using engine::TimeSpan;
using testing::HasSubstr;
using testing::Not;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;

zoo::test::TestSceneOptions DesktopReminders() {
    // Only the relaunch test asks for this; the others take ForScripts() as it is and still read
    // Reminders().
    zoo::test::TestSceneOptions options = zoo::test::ForScripts();
    options.DesktopReminders = true;
    return options;
}
using zoo::test::TestScene;

// A game whose feeding lesson is over, with its first zebra.
void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
}

// When the pending reminder with this title is due; fails the test when there is not exactly one.
std::string PendingAt(const TestScene& driver, const std::string& title) {
    const platform::LocalNotification* found = nullptr;
    int count = 0;
    for (const platform::LocalNotification& notification : driver.Reminders().Scheduled()) {
        if (notification.Title == title) {
            found = &notification;
            ++count;
        }
    }
    // EXPECT lets the function go on to return a string. With no match that is "none", which
    // equals no ISO time, so the caller's comparison fails as well.
    EXPECT_EQ(count, 1) << title;
    return found ? found->DeliveryTime.ToIsoString() : "none";
}

TEST(BoxesAndReminders, ARelaunchWithdrawsTheRemindersOfTheEarlierRun) {
    TestScene driver(DesktopReminders());
    driver.WriteSave(LessonDone);
    ASSERT_TRUE(driver.Play("relaunch-reminders.script"));

    // The first run's free boxes fell due during the second run's play: nothing may have been shown.
    EXPECT_THAT(driver.PlayerLog(), Not(HasSubstr("Notification on gameRewards")));
    EXPECT_TRUE(driver.Reminders().Displayed().empty());
    // Only the latest background phase's two, from the state of that moment.
    EXPECT_EQ(driver.Reminders().Scheduled().size(), 2u);
    const sGameData saved = driver.Saved();
    const DateTime starves = zoo::test::SavedEnclosure(saved, AnimalKind::Zebra).animalLifeExpiration->at(0);
    // The reminder leads the death by four hours: an animal that would starve at 18:00 is
    // announced at 14:00. The free boxes below have no lead and are due at the refill itself.
    EXPECT_EQ(PendingAt(driver, "HURRY!"), (starves - TimeSpan::FromHours(4)).ToIsoString());
    EXPECT_EQ(PendingAt(driver, "FREE BOXES!"), saved.fillUpTime.ToIsoString());
}

TEST(BoxesAndReminders, FreeBoxesAreAnnouncedForTheRestartedCountdown) {
    struct Case {
        const char* script;
        std::function<void(sGameData&)> edit;
    };
    const DateTime start = zoo::test::ScriptStart();
    const Case cases[] = {
        {"full-stock-box.script",
         [&](sGameData& s) {
             // The refill is already three hours overdue while the stock is at 50, so the old time
             // cannot serve for the reminder.
             s.remainingBoxes = 50;
             s.fillUpTime = start.AddHours(-3);
         }},
        {"offer-reward.script",
         [&](sGameData& s) {
             s.remainingBoxes = 10;
             // The refill is six hours off and the reward falls due one minute in.
             s.fillUpTime = start.AddHours(6);
             s.waitingReward = true;
             s.rewardOnTime = start + TimeSpan::FromMinutes(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(LessonDone, c.edit);
        ASSERT_TRUE(driver.Play(c.script));

        const DateTime refill = driver.Saved().fillUpTime;
        // The edits leave the refill at start - 3 h and start + 6 h, so a time beyond start + 8 h
        // shows that the countdown began anew during the script.
        EXPECT_GT(refill, start.AddHours(8));
        EXPECT_EQ(PendingAt(driver, "FREE BOXES!"), refill.ToIsoString());
    }
}

// Boxes that came while the player was in the last box's enclosure: leaving it says nothing of an empty
// stock, and no running out is reported.
TEST(BoxesAndReminders, TheOutOfBoxesPopupNeedsAnEmptyStock) {
    struct Case {
        const char* what;
        std::function<void(sGameData&)> edit;
        int boxes;
    };
    const DateTime start = zoo::test::ScriptStart();
    const Case cases[] = {
        {"a refill",
         [&](sGameData& s) {
             // The last box takes the stock from 1 to 0, so the 5 expected at the end are what the
             // refill brought.
             s.remainingBoxes = 1;
             s.fillUpTime = start.AddHours(1);
         },
         5},
        {"an offer's reward",
         [&](sGameData& s) {
             s.remainingBoxes = 1;
             // The refill is kept well after the reward, so that the 30 come from the reward
             // alone.
             s.fillUpTime = start.AddHours(8);
             s.waitingReward = true;
             s.rewardOnTime = start.AddHours(1);
         },
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(LessonDone, c.edit);
        ASSERT_TRUE(driver.Play("out-of-boxes-refilled.script"));
        EXPECT_EQ(driver.Saved().remainingBoxes, c.boxes);
        EXPECT_EQ(driver.Count("RunOutOfBoxes"), 0);
    }
}

// "HURRY!" is for an animal that will starve: none is scheduled while every housed animal is dead, even
// with empty places whose clocks still run.
TEST(BoxesAndReminders, TheHurryReminderNeedsALivingAnimalThatCanStarve) {
    struct Case {
        const char* what;
        // The tiger's slot 0 is housed too; every other housed slot is dead.
        std::optional<TimeSpan> tigerLeft;
        // True puts the clocks of unhoused places five hours ahead; false puts them two hours
        // behind, like the dead.
        bool emptySlotsAhead;
    };
    const Case cases[] = {
        {"every slot behind", std::nullopt, false},
        {"the housed dead, empty slots ahead", std::nullopt, true},
        {"a tiger alive among the dead", TimeSpan::FromHours(10), true},
    };
    const DateTime start = zoo::test::ScriptStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(
            [](GameData& game) {
                LessonDone(game);
                game.GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal();
            },
            [&](sGameData& s) {
                for (auto& [kind, enclosure] : s.enclosures) {
                    // The expirations cover empty places too, so housed ones are told apart by
                    // looking the slot up in enclosedAnimals.
                    for (std::size_t slot = 0; slot < enclosure.animalLifeExpiration->size(); ++slot) {
                        const bool housed =
                            enclosure.enclosedAnimals.contains(static_cast<std::int32_t>(slot));
                        DateTime& expiration = enclosure.animalLifeExpiration->at(slot);
                        expiration = housed || !c.emptySlotsAhead ? start.AddHours(-2) : start.AddHours(5);
                        // Comes after the general assignment because it overwrites it for the one
                        // survivor.
                        if (kind == AnimalKind::Tiger && slot == 0 && c.tigerLeft) {
                            expiration = start + *c.tigerLeft;
                        }
                    }
                }
            });
        ASSERT_TRUE(driver.Play("start.script"));
        // Reminders are scheduled as the game goes to the background, so the pause has to come
        // before the checks.
        ASSERT_TRUE(driver.Play("pause.script"));

        EXPECT_EQ(PendingAt(driver, "FREE BOXES!"), driver.Saved().fillUpTime.ToIsoString());
        if (c.tigerLeft) {
            // Ten hours left give start + 6 h; an empty place's clock at start + 5 h would wrongly
            // give start + 1 h.
            EXPECT_EQ(PendingAt(driver, "HURRY!"),
                      (start + *c.tigerLeft - TimeSpan::FromHours(4)).ToIsoString());
        } else {
            // The single reminder is the free boxes one checked above, which leaves no room for
            // "HURRY!".
            EXPECT_EQ(driver.Reminders().Scheduled().size(), 1u);
        }
    }
}

TEST(BoxesAndReminders, ConsoleBoxesAreSaved) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(LessonDone, [](sGameData& s) {
        // The refill is four hours off, so the rise from 20 to 50 is the script's doing, and it is
        // read from the save, not from memory.
        s.remainingBoxes = 20;
        s.fillUpTime = zoo::test::ScriptStart().AddHours(4);
    });
    ASSERT_TRUE(driver.Play("console-boxes.script"));
    EXPECT_EQ(driver.Saved().remainingBoxes, 50);
}

} // namespace
