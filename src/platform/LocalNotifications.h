#pragma once

#include "platform/LocalNotification.h"
#include "platform/NotificationChannel.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The game's adapter to the device's local-notification service: channels, scheduling, and removing
// what is shown or pending. Update hands every scheduled notification whose delivery time has come
// (by engine::Clock) to the service, once, and moves it to the displayed ones.
// Adapters differ in where scheduled notifications are kept and how they are shown.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    const std::vector<NotificationChannel>& Channels() const { return channels; }
    // The first channel of the list the adapter was created with; nullptr when it was empty.
    const NotificationChannel* DefaultChannel() const;
    const NotificationChannel* FindChannel(std::string_view id) const;

    // An empty record on the default channel; nothing when there is no channel to show it on.
    std::optional<LocalNotification> CreateNotification() const;
    // Throws std::invalid_argument (naming the problem) for an empty title, text that is not UTF-8,
    // an unknown channel, or when there is no channel at all. Delivery times in the past are delivered
    // by the next Update; far-future ones simply stay pending.
    void Schedule(LocalNotification notification);
    // Removes the displayed notifications of the game.
    void DismissAll();
    // Removes the scheduled ones, so none of them is shown later.
    void CancelAll();
    void Update();

    // Scheduled ones in the order they were scheduled; displayed ones in the order they were shown.
    const std::vector<LocalNotification>& Scheduled() const { return scheduled; }
    const std::vector<LocalNotification>& Displayed() const { return displayed; }

protected:
    // Throws std::invalid_argument for a channel without an id or two channels with one id.
    explicit LocalNotifications(std::vector<NotificationChannel> channels);

    // Called after every change of the scheduled list (to keep it somewhere).
    virtual void ScheduledChanged() {}
    // Shows one due notification on its channel.
    virtual void Show(const LocalNotification& notification, const NotificationChannel& channel) = 0;
    // Called by DismissAll before the displayed list is cleared.
    virtual void Withdraw(const std::vector<LocalNotification>& /*shown*/) {}

    // For adapters that load what an earlier run scheduled; does not call ScheduledChanged.
    void RestoreScheduled(std::vector<LocalNotification> notifications) {
        scheduled = std::move(notifications);
    }

private:
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> scheduled;
    std::vector<LocalNotification> displayed;
};

} // namespace platform
