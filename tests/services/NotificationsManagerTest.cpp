/*
 * Tests the manager that schedules reminders when the game goes to the background and removes them
 * on return. BuildScene puts a manager into the fixture's scene, by default over an adapter that
 * keeps notifications in memory; the tests then send pause or focus events to the scene and read
 * the adapter's lists. Delivery times come from two static members of the manager, the
 * NextAnimalDeath callback and SetTimeForFreeBoxes, and the second needs a built scene. After
 * StartApplication the scene has to be built again before `manager` is used.
 */
#include "services/NotificationsManager.h"

#include "ServicesFixture.h"
#include "engine/base/TimeSpan.h"
#include "platform/MemoryNotificationAdapter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::DateTime;
using engine::TimeSpan;
using platform::LocalNotification;
using platform::MemoryNotificationAdapter;
using zoo::NotificationsManager;

class NotificationsManagerTest : public zoo::testing::ServicesFixture {
protected:
    // The manager of one scene, over a memory adapter unless told to use the default.
    void BuildScene(bool memoryAdapter = true) {
        // The factory below is assigned while this scope is still open, and the adapter is asked
        // for after the scope has closed.
        engine::Scene::BuildScope build(*scene);
        manager = &scene->CreateGameObject("Notifications").AddComponent<NotificationsManager>();
        if (memoryAdapter) {
            // Passes the manager's channels on to the adapter, which is how a test can read back
            // what was registered.
            manager->CreateAdapter = [](std::vector<platform::NotificationChannel> channels) {
                return std::make_unique<MemoryNotificationAdapter>(std::move(channels));
            };
        }
    }

    platform::LocalNotifications& Adapter() const {
        // Throws instead of dereferencing null, so a test whose manager has no adapter fails with
        // a clear reason. BuildScene has to run first, as `manager` is null until then.
        if (!manager->NotificationsPlatform()) {
            throw std::logic_error("the manager made no adapter");
        }
        return *manager->NotificationsPlatform();
    }

    // Title, body and time differ between the two reminders. Group, icons and channel are the same
    // for both, and the channel id has to equal the one registered at build time.
    static void ExpectReward(const LocalNotification& n, const char* title, const char* body, DateTime at) {
        EXPECT_EQ(n.Title, title);
        EXPECT_EQ(n.Body, body);
        EXPECT_EQ(n.DeliveryTime, at);
        EXPECT_EQ(n.Group, "gameRewards");
        EXPECT_EQ(n.SmallIcon, "icon_0");
        EXPECT_EQ(n.LargeIcon, "icon_1");
        EXPECT_EQ(n.ChannelId, "gameRewards");
    }

    NotificationsManager* manager = nullptr;
};

TEST_F(NotificationsManagerTest, RegistersTheRewardsChannelWithEverySetting) {
    BuildScene();
    EXPECT_EQ(NotificationsManager::instance, manager);
    // Has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(Adapter().Channels().size(), 1U);
    const platform::NotificationChannel& channel = Adapter().Channels()[0];
    EXPECT_EQ(channel.Id, "gameRewards");
    EXPECT_EQ(channel.Name, "Rewards Channel");
    EXPECT_EQ(channel.Description, "Reward Notifications");
    EXPECT_TRUE(channel.ShowsBadge);
    EXPECT_FALSE(channel.ShowsLights);
    EXPECT_TRUE(channel.Vibrates);
    EXPECT_FALSE(channel.HighPriority);
    EXPECT_EQ(channel.Style, platform::NotificationStyle::Popup);
    EXPECT_EQ(channel.Privacy, platform::NotificationPrivacy::Public);
    EXPECT_TRUE(channel.VibrationPattern.empty());
}

TEST_F(NotificationsManagerTest, BackgroundSchedulesTheTwoRemindersAndReturnRemovesThem) {
    BuildScene();
    NotificationsManager::NextAnimalDeath = [] { return Start() + TimeSpan::FromHours(10); };
    NotificationsManager::SetTimeForFreeBoxes(Start() + TimeSpan::FromHours(3));
    runner->RunFrame();

    // The list is in order of scheduling, not of delivery: the starving reminder comes first
    // although it is due three hours later. It is set four hours ahead of the death, so a death at
    // 10 hours gives 6.
    scene->SendApplicationPause(true);
    ASSERT_EQ(Adapter().Scheduled().size(), 2U);
    ExpectReward(Adapter().Scheduled()[0], "HURRY!", "Your animals are starving!",
                 Start() + TimeSpan::FromHours(6));
    ExpectReward(Adapter().Scheduled()[1], "FREE BOXES!", "Complete your zoo now!",
                 Start() + TimeSpan::FromHours(3));

    // One has been shown while the game was away, the other is still pending: both go.
    clock.Advance(TimeSpan::FromHours(4));
    // Four hours are past the free boxes at 3 and short of the starving reminder at 6, so this
    // frame leaves one displayed and one scheduled.
    runner->RunFrame();
    ASSERT_EQ(Adapter().Displayed().size(), 1U);
    scene->SendApplicationPause(false);
    EXPECT_TRUE(Adapter().Scheduled().empty());
    EXPECT_TRUE(Adapter().Displayed().empty());
    // A single withdrawal has to clear both lists. The cast is valid because BuildScene()
    // installed the memory adapter in this test.
    EXPECT_EQ(static_cast<MemoryNotificationAdapter&>(Adapter()).WithdrawCount(), 1);
}

TEST_F(NotificationsManagerTest, StarvingReminderDefaultsToTwentyHoursOutUntilTheControllerSetsIt) {
    BuildScene();
    scene->SendApplicationPause(true);
    // Neither time has been set, yet two reminders are expected, so the free boxes have a default
    // time as well.
    ASSERT_EQ(Adapter().Scheduled().size(), 2U);
    EXPECT_EQ(Adapter().Scheduled()[0].DeliveryTime, Start() + TimeSpan::FromHours(20));

    // A slot bound to an ended scene is not kept for the next one.
    NotificationsManager::NextAnimalDeath = [] { return DateTime::MaxValue(); };
    // Had the callback survived the restart, its MaxValue would suppress the starving reminder,
    // and the first entry would not be the one due at 20 hours.
    StartApplication("1.0");
    BuildScene();
    scene->SendApplicationPause(true);
    EXPECT_EQ(Adapter().Scheduled()[0].DeliveryTime, Start() + TimeSpan::FromHours(20));
}

TEST_F(NotificationsManagerTest, NoAnimalToStarveSchedulesOnlyTheFreeBoxes) {
    BuildScene();
    // MaxValue is the answer for "no animal will starve", and it has to drop the reminder instead
    // of giving it a far-off date.
    NotificationsManager::NextAnimalDeath = [] { return DateTime::MaxValue(); };
    NotificationsManager::SetTimeForFreeBoxes(Start() + TimeSpan::FromHours(3));
    scene->SendApplicationPause(true);
    ASSERT_EQ(Adapter().Scheduled().size(), 1U);
    ExpectReward(Adapter().Scheduled()[0], "FREE BOXES!", "Complete your zoo now!",
                 Start() + TimeSpan::FromHours(3));
}

TEST_F(NotificationsManagerTest, FocusCountsOnlyInDevelopmentBuilds) {
    struct Case {
        bool developmentBuild;
        std::size_t scheduledWhileUnfocused;
    };
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.developmentBuild ? "development" : "release");
        // The kind of build is fixed when the application starts, so both cases need a fresh start
        // and a new scene.
        StartApplication("1.0", c.developmentBuild);
        BuildScene();
        scene->SendApplicationFocus(false);
        // Losing focus without a pause schedules both reminders in a development build and none in
        // a release build.
        EXPECT_EQ(Adapter().Scheduled().size(), c.scheduledWhileUnfocused);
        scene->SendApplicationFocus(true);
        EXPECT_TRUE(Adapter().Scheduled().empty());
    }
}

TEST_F(NotificationsManagerTest, WithoutAnAdapterNothingIsScheduled) {
    {
        engine::Scene::BuildScope build(*scene);
        manager = &scene->CreateGameObject("Notifications").AddComponent<NotificationsManager>();
        // Returns an empty pointer, as on a platform without notifications. BuildScene has no such
        // choice, so the scene is put together here.
        manager->CreateAdapter = [](std::vector<platform::NotificationChannel>) {
            return std::unique_ptr<platform::LocalNotifications>();
        };
    }
    EXPECT_EQ(manager->NotificationsPlatform(), nullptr);
    // Going away and coming back both have to pass quietly without an adapter.
    scene->SendApplicationPause(true);
    scene->SendApplicationPause(false);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(NotificationsManagerTest, FreeBoxesTimeNeedsAManager) {
    // BuildScene is left out on purpose, so there is no manager to take the time.
    EXPECT_THROW(NotificationsManager::SetTimeForFreeBoxes(Start()), std::logic_error);
}

TEST_F(NotificationsManagerTest, DesktopAdapterKeepsTheRemindersInTheDataFolder) {
    BuildScene(false);
    NotificationsManager::SetTimeForFreeBoxes(Start() + TimeSpan::FromHours(3));
    scene->SendApplicationPause(true);
    const std::filesystem::path file = folder / "notifications.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    // The file is read while the game is still paused, since the return to the foreground clears
    // the reminders. The starving one is there by its default time.
    EXPECT_NE(text.str().find("HURRY!"), std::string::npos);
    EXPECT_NE(text.str().find("FREE BOXES!"), std::string::npos);
    scene->SendApplicationPause(false);
    EXPECT_TRUE(Adapter().Scheduled().empty());
}

} // namespace
