#pragma once

#include "platform/LocalNotifications.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The desktop's notification adapter. Scheduled notifications are kept in notifications.json in the
// data folder (written atomically on every change; read leniently: a bad file or entry is logged as a
// warning and dropped), so what one run scheduled is delivered by the next if it fell due meanwhile.
// A file that cannot be opened (permissions, not a regular file) is logged as an error and never
// replaced.
// A due notification goes to the desktop notification service through the notifier program, started
// with an argument vector (never a shell); without a notifier it is written to the log instead.
class DesktopNotificationAdapter final : public LocalNotifications {
public:
    static constexpr std::string_view FileName = "notifications.json";
    // Far above what the two reminders take.
    static constexpr std::size_t MaxFileBytes = 16U << 20U;

    // applicationName: what the desktop shows as the sender. notifier: see FindDesktopNotifier; empty
    // logs every notification. Throws like LocalNotifications for bad channels.
    DesktopNotificationAdapter(std::vector<NotificationChannel> channels,
                               const std::filesystem::path& dataFolder, std::string applicationName,
                               std::string notifier = FindDesktopNotifier());
    // Reaps notifiers that have ended; does not wait for the others.
    ~DesktopNotificationAdapter() override;

    // The path of notify-send when it is on PATH and a session bus is there to carry its messages;
    // empty otherwise.
    static std::string FindDesktopNotifier();

    const std::filesystem::path& File() const { return file; }
    const std::string& Notifier() const { return notifier; }

    // Waits until every notifier started so far has ended (tests, an orderly shutdown).
    void WaitForNotifiers();

protected:
    void ScheduledChanged() override;
    void Show(const LocalNotification& notification, const NotificationChannel& channel) override;

private:
    void Load();
    void Reap(bool wait);

    std::filesystem::path file;
    std::string applicationName;
    std::string notifier;
    std::vector<int> running; // notifier process ids not yet reaped
    // The file could not be opened at load: it is never written over.
    bool held = false;
};

} // namespace platform
