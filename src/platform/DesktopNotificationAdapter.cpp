/*
 * Keeps the scheduled notifications in a JSON file and hands due ones to the notify-send program
 * or, failing that, to the log. The constructor loads the file and passes the usable entries to
 * the base class, whose Scheduled() list is the source for each later save. ScheduledChanged
 * writes that whole list out again, unless loading found a file it could not open. Show starts one
 * child process for a notification and remembers its id in the running list, which Reap works
 * through on the next Show, in WaitForNotifiers and in the destructor.
 */
#include "platform/DesktopNotificationAdapter.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/system/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using engine::Json;
using engine::Log;

namespace platform {

namespace {

// ISO 8601 with all seven tick digits, so a delivery time reads back to the tick.
std::string TimeText(engine::DateTime time) {
    const std::string text = time.ToIsoString(); // ...T10:00:00.000Z
    // The ticks within the second, padded on the left to seven digits: 1234 becomes "0001234", so
    // the time ends in ".0001234Z". Without the padding it would read back as .1234 of a second.
    std::string fraction = std::to_string(time.Ticks() % engine::DateTime::TicksPerSecond);
    fraction.insert(0, 7 - fraction.size(), '0');
    return text.substr(0, text.find('.')) + "." + fraction + "Z";
}

const char* Urgency(const NotificationChannel& channel) {
    // HighPriority wins over Importance, so a channel marked Low is still critical when the flag
    // is set.
    if (channel.HighPriority || channel.Importance == NotificationImportance::High) {
        return "critical";
    }
    return channel.Importance == NotificationImportance::Low ? "low" : "normal";
}

// The entry's text field; absent optional fields read as empty. Throws a message naming the field.
std::string Field(const Json& entry, const char* name, bool required) {
    const Json* value = entry.Find(name);
    if (!value) {
        if (required) {
            throw std::runtime_error(std::string("\"") + name + "\" is missing");
        }
        return {};
    }
    // This applies to optional fields too: they may be absent, but not of another type.
    if (!value->IsString()) {
        throw std::runtime_error(std::string("\"") + name + "\" is " +
                                 std::string(Json::KindName(value->GetType())) + ", not a string");
    }
    return value->AsString();
}

} // namespace

DesktopNotificationAdapter::DesktopNotificationAdapter(std::vector<NotificationChannel> channels,
                                                       const std::filesystem::path& dataFolder,
                                                       std::string applicationName, std::string notifier)
    : LocalNotifications(std::move(channels)), file(dataFolder / FileName),
      applicationName(std::move(applicationName)), notifier(std::move(notifier)) {
    // Runs in the body, once the channels and all members are set up: Load looks channels up, and
    // may set held, which a later member initialization would reset.
    Load();
}

DesktopNotificationAdapter::~DesktopNotificationAdapter() {
    Reap(false);
}

std::string DesktopNotificationAdapter::FindDesktopNotifier() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // A session bus is assumed when its address is set, or when the socket file "bus" exists in an
    // absolute runtime folder. The error_code overload turns a failed check into false instead of
    // an exception.
    const bool hasBus =
        (bus && bus[0] != '\0') || (runtime && runtime[0] == '/' &&
                                    std::filesystem::exists(std::filesystem::path(runtime) / "bus", error));
    const char* path = std::getenv("PATH");
    if (!hasBus || !path) {
        return {};
    }
    const std::string_view folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no ':' after it, so find gives npos and min turns that into the end
        // of the text. For "/usr/bin:/bin" the folders are at 0 to 8 and 9 to 13; start then
        // becomes 14, past the size of 13, and the loop ends.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string_view folder = folders.substr(start, end - start);
        // An empty or relative PATH entry depends on the current directory, so it is skipped.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = std::string(folder) + "/notify-send";
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

void DesktopNotificationAdapter::WaitForNotifiers() {
    Reap(true);
}

void DesktopNotificationAdapter::Reap(bool wait) {
    engine::ChildProcess::Reap(running, wait);
}

void DesktopNotificationAdapter::Load() {
    // A write cut short by a kill leaves its temporary file; the file itself is whole either way.
    engine::RemoveInterruptedWrites(file);
    std::error_code error;
    // A file that is plainly absent is a normal first run. If the check itself fails, loading goes
    // on, so that the read below reports the cause.
    if (!std::filesystem::exists(file, error) && !error) {
        return;
    }
    std::vector<LocalNotification> restored;
    std::vector<std::string> problems;
    try {
        std::string text;
        try {
            text = engine::ReadWholeFile(file, MaxFileBytes);
        } catch (const engine::FileReadError& e) {
            if (e.GetCause() == engine::FileReadError::Cause::CannotOpen ||
                e.GetCause() == engine::FileReadError::Cause::NotRegular) {
                // Not damage: replacing it would lose the reminders it holds.
                Log::Error(std::string("The scheduled notifications cannot be read (") + e.what() +
                           "); the file is left as it is and reminders hold for this run only");
                held = true;
                // Leaves before RestoreScheduled and the rewrite at the end, so the file's content
                // stays untouched.
                return;
            }
            // Other read failures go to the outer catch and count as damage, which means the file
            // is replaced.
            throw;
        }
        const Json document = Json::Parse(text);
        const Json* list = document.IsObject() ? document.Find("notifications") : nullptr;
        if (!list || !list->IsArray()) {
            throw std::runtime_error("expected an object with a \"notifications\" array");
        }
        for (std::size_t i = 0; i < list->Size(); ++i) {
            // Each entry has its own try, so a bad one is noted by its zero-based position and the
            // rest are still restored.
            try {
                const Json& entry = list->At(i);
                if (!entry.IsObject()) {
                    throw std::runtime_error("not an object");
                }
                LocalNotification notification;
                notification.ChannelId = Field(entry, "channel", true);
                notification.Title = Field(entry, "title", true);
                notification.Body = Field(entry, "body", false);
                notification.Group = Field(entry, "group", false);
                notification.SmallIcon = Field(entry, "smallIcon", false);
                notification.LargeIcon = Field(entry, "largeIcon", false);
                const std::string time = Field(entry, "deliveryTime", true);
                if (!engine::DateTime::TryParseIso(time, notification.DeliveryTime)) {
                    throw std::runtime_error("\"deliveryTime\" is not an ISO 8601 time: \"" + time + "\"");
                }
                // Keeps the parsed ticks and marks them as UTC without shifting them, matching the
                // "Z" that TimeText writes.
                notification.DeliveryTime =
                    engine::DateTime(notification.DeliveryTime.Ticks(), engine::DateTimeKind::Utc);
                if (notification.Title.empty()) {
                    throw std::runtime_error("\"title\" is empty");
                }
                // Channels come from the constructor, not the file, so an entry whose channel has
                // since been removed or renamed is dropped here.
                if (!FindChannel(notification.ChannelId)) {
                    throw std::runtime_error("the channel \"" + notification.ChannelId +
                                             "\" is not registered");
                }
                restored.push_back(std::move(notification));
            } catch (const std::exception& e) {
                problems.push_back("entry " + std::to_string(i) + ": " + e.what());
            }
        }
    } catch (const std::exception& e) {
        problems.push_back(e.what());
    }
    RestoreScheduled(std::move(restored));
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems) {
            text += (text.empty() ? "" : "; ") + problem;
        }
        Log::Warning("The notifications file \"" + file.string() + "\" is damaged (" + text +
                     "); notifications kept: " + std::to_string(Scheduled().size()) +
                     "; the file is replaced");
        // Rewrites the file from the list that was kept, so the same damage is not reported again
        // at the next start.
        ScheduledChanged();
    }
}

// Saves the complete list each time rather than a difference. The keys must match those Load
// reads; renaming one here alone would make Load reject or blank that field.
void DesktopNotificationAdapter::ScheduledChanged() {
    Json::Array list;
    for (const LocalNotification& notification : Scheduled()) {
        list.push_back(Json(Json::Object{{"channel", Json(notification.ChannelId)},
                                         {"title", Json(notification.Title)},
                                         {"body", Json(notification.Body)},
                                         {"group", Json(notification.Group)},
                                         {"deliveryTime", Json(TimeText(notification.DeliveryTime))},
                                         {"smallIcon", Json(notification.SmallIcon)},
                                         {"largeIcon", Json(notification.LargeIcon)}}));
    }
    const Json document(Json::Object{{"notifications", Json(std::move(list))}});
    // Set only by Load and not cleared afterwards, so no later change is saved during this
    // object's life.
    if (held) {
        return;
    }
    try {
        engine::WriteFileAtomically(
            file, document.Dump(engine::JsonFormat::Pretty, engine::InvalidUtf8::Refuse) + "\n");
    } catch (const std::exception& e) {
        // A failed save is logged and not passed on to the caller. The list in memory is
        // unaffected, and the next change tries to write all of it again.
        Log::Error(std::string("The scheduled notifications were not saved: ") + e.what());
    }
}

void DesktopNotificationAdapter::Show(const LocalNotification& notification,
                                      const NotificationChannel& channel) {
    // Collects the notifiers that have ended without waiting, so finished children do not pile up
    // over a long run.
    Reap(false);
    if (!notifier.empty()) {
        // The first element is the program itself, followed by its options and then the two
        // positional texts.
        std::vector<std::string> arguments{notifier};
        if (!applicationName.empty()) {
            arguments.push_back("--app-name=" + applicationName);
        }
        arguments.push_back(std::string("--urgency=") + Urgency(channel));
        // The large icon is preferred and the small one is the fallback; with neither, the option
        // is left out.
        const std::string& icon =
            notification.LargeIcon.empty() ? notification.SmallIcon : notification.LargeIcon;
        if (!icon.empty()) {
            arguments.push_back("--icon=" + icon);
        }
        // Transient: a notification the game dismisses on return must not stay in the tray.
        arguments.push_back("--hint=boolean:transient:true");
        // Ends the options, so a title starting with '-' stays a title.
        arguments.push_back("--");
        arguments.push_back(notification.Title);
        arguments.push_back(notification.Body);
        pid_t pid = 0;
        if (const int error = engine::ChildProcess::Spawn(arguments, pid); error == 0) {
            // The id must be kept, because Reap can only collect the processes listed here.
            running.push_back(static_cast<int>(pid));
            return;
        } else {
            Log::Warning("Cannot start the desktop notifier " + notifier + ": " + std::strerror(error));
        }
    }
    // Reached when there is no notifier and also when starting it failed, so the notification
    // leaves a trace either way.
    Log::Info("Notification on " + channel.Id + ": " + notification.Title + " - " + notification.Body);
}

} // namespace platform
