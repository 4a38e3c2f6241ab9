#include "services/NotificationsManager.h"

#include "engine/base/TimeSpan.h"
#include "engine/system/Application.h"
#include "platform/DesktopNotificationAdapter.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace zoo {

namespace {
// Serves both as the Id of the channel registered in Awake and as the Group of each reminder, so
// the two can't drift apart.
constexpr const char* RewardsChannel = "gameRewards";
} // namespace

std::unique_ptr<platform::LocalNotifications>
NotificationsManager::DesktopPlatform(std::vector<platform::NotificationChannel> channels) {
    const engine::Application& application = engine::Application::Current();
    return std::make_unique<platform::DesktopNotificationAdapter>(
        std::move(channels), application.DataFolder(), application.ProductName());
}

NotificationsManager::PlatformFactory NotificationsManager::DesktopPlatformWith(std::string notifier) {
    // The returned factory owns its copy of the notifier. The application is looked up when the
    // factory runs, not when it is made, so it can be built before an application exists.
    return [notifier = std::move(notifier)](std::vector<platform::NotificationChannel> channels) {
        const engine::Application& application = engine::Application::Current();
        return std::unique_ptr<platform::LocalNotifications>(
            std::make_unique<platform::DesktopNotificationAdapter>(
                std::move(channels), application.DataFolder(), application.ProductName(), notifier));
    };
}

void NotificationsManager::SetTimeForFreeBoxes(engine::DateTime dateTime) {
    if (!instance) {
        throw std::logic_error(
            "NotificationsManager: the scene has no manager to schedule the free boxes with");
    }
    instance->TimeForFreeBoxes = dateTime;
}

void NotificationsManager::Awake() {
    // Every setting is spelled out: the channel is part of what the game promises the device, whatever
    // the record's defaults may become.
    platform::NotificationChannel channel;
    channel.Id = RewardsChannel;
    channel.Name = "Rewards Channel";
    channel.Description = "Reward Notifications";
    channel.ShowsBadge = true;
    channel.ShowsLights = false;
    channel.Vibrates = true;
    channel.HighPriority = false;
    channel.Style = platform::NotificationStyle::Popup;
    channel.Privacy = platform::NotificationPrivacy::Public;
    channel.VibrationPattern = {};
    // Registered first: if the device gives no adapter the manager still answers, and only skips
    // scheduling.
    instance = this;
    CreatePlatform({std::move(channel)});
    // A launch is a return to the game too: reminders an earlier run left behind (the desktop adapter
    // keeps them across runs) would otherwise fire during play and pile up with every pause.
    Resume();
}

void NotificationsManager::CreatePlatform(std::vector<platform::NotificationChannel> channels) {
    // Calling an empty std::function would throw std::bad_function_call, so an unset factory
    // simply leaves the manager without an adapter.
    if (CreateAdapter) {
        notificationsPlatform = CreateAdapter(std::move(channels));
    }
}

void NotificationsManager::Update() {
    if (notificationsPlatform) {
        notificationsPlatform->Update();
    }
}

void NotificationsManager::OnDestroy() {
    // A newer manager may already have registered itself in its own Awake. Destroying the older
    // one must then leave both the registration and the NextAnimalDeath binding alone.
    if (instance == this) {
        instance = nullptr;
        NextAnimalDeath = DefaultNextAnimalDeath;
    }
}

void NotificationsManager::Pause() {
    // The end of time is the answer when no living animal can starve: there is nobody to hurry for.
    if (const engine::DateTime death = NextAnimalDeath(); death != engine::DateTime::MaxValue()) {
        ScheduleRewardNotification("HURRY!", "Your animals are starving!",
                                   death - engine::TimeSpan::FromHours(4));
    }
    ScheduleRewardNotification("FREE BOXES!", "Complete your zoo now!", TimeForFreeBoxes);
}

void NotificationsManager::Resume() {
    // Awake calls this straight after CreatePlatform, which may have produced no adapter.
    if (!notificationsPlatform) {
        return;
    }
    notificationsPlatform->DismissAll();
    notificationsPlatform->CancelAll();
}

void NotificationsManager::ScheduleRewardNotification(const std::string& title, const std::string& body,
                                                      engine::DateTime deliveryTime) {
    if (!notificationsPlatform) {
        return;
    }
    std::optional<platform::LocalNotification> notification = notificationsPlatform->CreateNotification();
    if (!notification) {
        return;
    }
    notification->Title = title;
    notification->Body = body;
    notification->Group = RewardsChannel;
    notification->DeliveryTime = deliveryTime;
    notification->SmallIcon = "icon_0";
    notification->LargeIcon = "icon_1";
    notificationsPlatform->Schedule(std::move(*notification));
}

void NotificationsManager::OnApplicationPause(bool paused) {
    if (paused) {
        Pause();
    } else {
        Resume();
    }
}

void NotificationsManager::OnApplicationFocus(bool focused) {
    // When no application is current, the static build query decides instead of the instance.
    const bool developmentBuild = engine::Application::HasCurrent()
                                      ? engine::Application::Current().IsDevelopmentBuild()
                                      : engine::Application::BuildIsDevelopment();
    // Outside development builds a focus change leaves the reminders as they are, and
    // OnApplicationPause alone drives them.
    if (!developmentBuild) {
        return;
    }
    if (focused) {
        Resume();
    } else {
        Pause();
    }
}

} // namespace zoo
