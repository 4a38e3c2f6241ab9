/*
 * Keeps two lists, scheduled and displayed, and moves notifications from the first to the second.
 * Schedule refuses bad text and unknown channels, fills in the default channel and turns the
 * delivery time into UTC before it appends. Update, meant to be called repeatedly, takes out the
 * entries that are due, reports the shortened list through ScheduledChanged and passes each entry
 * to the adapter's Show. The channel list is checked once, in the constructor, and does not change
 * afterwards.
 */
#include "platform/LocalNotifications.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace platform {

LocalNotifications::LocalNotifications(std::vector<NotificationChannel> list) : channels(std::move(list)) {
    std::set<std::string, std::less<>> ids;
    for (const NotificationChannel& channel : channels) {
        if (channel.Id.empty()) {
            throw std::invalid_argument("the notification channel \"" + channel.Name + "\" has no id");
        }
        // The second member is false when the set already holds the id, which is how a duplicate
        // shows up.
        if (!ids.insert(channel.Id).second) {
            throw std::invalid_argument("two notification channels have the id \"" + channel.Id + "\"");
        }
    }
}

const NotificationChannel* LocalNotifications::DefaultChannel() const {
    // Points into the channel list, which keeps its elements in place after construction, so the
    // pointer holds as long as the adapter.
    return channels.empty() ? nullptr : &channels.front();
}

const NotificationChannel* LocalNotifications::FindChannel(std::string_view id) const {
    const auto found =
        std::find_if(channels.begin(), channels.end(), [id](const auto& c) { return c.Id == id; });
    return found != channels.end() ? &*found : nullptr;
}

std::optional<LocalNotification> LocalNotifications::CreateNotification() const {
    if (!DefaultChannel()) {
        return std::nullopt;
    }
    LocalNotification notification;
    notification.ChannelId = DefaultChannel()->Id;
    return notification;
}

void LocalNotifications::Schedule(LocalNotification notification) {
    // Checked before the other texts because the title is quoted in the messages built from name
    // below.
    if (!engine::Utf8::IsValid(notification.Title)) {
        throw std::invalid_argument("the title of a notification is not valid UTF-8");
    }
    const std::string name = "the notification \"" + notification.Title + "\"";
    if (notification.Title.empty()) {
        throw std::invalid_argument("a notification needs a title");
    }
    if (channels.empty()) {
        throw std::invalid_argument("cannot schedule " + name + ": no notification channel is registered");
    }
    // These pointers refer to the fields of the parameter, so the loop has to finish before the
    // notification is moved into the list.
    const std::pair<const char*, const std::string*> texts[] = {{"body", &notification.Body},
                                                                {"group", &notification.Group},
                                                                {"small icon", &notification.SmallIcon},
                                                                {"large icon", &notification.LargeIcon},
                                                                {"channel", &notification.ChannelId}};
    for (const auto& [field, text] : texts) {
        if (!engine::Utf8::IsValid(*text)) {
            throw std::invalid_argument(std::string("the ") + field + " of " + name + " is not valid UTF-8");
        }
    }
    if (notification.ChannelId.empty()) {
        // DefaultChannel cannot be null here, since an empty channel list was refused above.
        notification.ChannelId = DefaultChannel()->Id;
    } else if (!FindChannel(notification.ChannelId)) {
        throw std::invalid_argument(name + " names the unknown channel \"" + notification.ChannelId + "\"");
    }
    const engine::DateTime time = notification.DeliveryTime;
    // A local 10:00 at UTC+2 is stored as 08:00 UTC, while an unspecified 10:00 keeps its ticks
    // and is stored as 10:00 UTC.
    notification.DeliveryTime = time.Kind() == engine::DateTimeKind::Local
                                    ? time.ToUniversalTime()
                                    : engine::DateTime(time.Ticks(), engine::DateTimeKind::Utc);
    scheduled.push_back(std::move(notification));
    ScheduledChanged();
}

void LocalNotifications::DismissAll() {
    Withdraw(displayed);
    displayed.clear();
}

void LocalNotifications::CancelAll() {
    if (scheduled.empty()) {
        return;
    }
    scheduled.clear();
    ScheduledChanged();
}

void LocalNotifications::Update() {
    if (scheduled.empty()) {
        return;
    }
    // Read once, so that the whole pass judges the entries against the same moment.
    const engine::DateTime now = engine::Clock::Now();
    std::vector<LocalNotification> due;
    std::erase_if(scheduled, [&](LocalNotification& notification) {
        // Only strictly later times stay pending; an entry due exactly now is delivered.
        if (notification.DeliveryTime > now) {
            return false;
        }
        due.push_back(std::move(notification));
        return true;
    });
    if (due.empty()) {
        return;
    }
    // Forget them first: a crash while showing must not show them again on the next start.
    ScheduledChanged();
    // Several entries can fall due between two updates. Scheduled as 10:05, 10:00, 10:05, they are
    // shown as 10:00 and then the two 10:05 ones in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.DeliveryTime < b.DeliveryTime; });
    for (LocalNotification& notification : due) {
        try {
            Show(notification, *FindChannel(notification.ChannelId));
        } catch (const std::exception& e) {
            engine::Log::Error("Showing the notification \"" + notification.Title + "\" failed: " + e.what());
        }
        // Also reached when Show threw, so a failed notification counts as displayed and is not
        // tried again. The move comes last because Show and the log message still read the entry.
        displayed.push_back(std::move(notification));
    }
}

} // namespace platform
