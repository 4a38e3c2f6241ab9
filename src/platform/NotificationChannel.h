#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class NotificationImportance : std::uint8_t { Low, Default, High };
// Popup: shown as a heads-up banner over what is on screen.
enum class NotificationStyle : std::uint8_t { Default, Popup };
// How much a locked screen shows: everything, the title only, or nothing.
enum class NotificationPrivacy : std::uint8_t { Public, Private, Secret };

// A channel the game registers with the notification service; every notification is shown on one.
// The desktop service honours Importance and HighPriority (as its urgency); the other settings are kept
// for services that have badges, lights and vibration.
struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    NotificationImportance Importance = NotificationImportance::Default;
    bool ShowsBadge = true;
    bool ShowsLights = false;
    bool Vibrates = true;
    bool HighPriority = false;
    NotificationStyle Style = NotificationStyle::Popup;
    NotificationPrivacy Privacy = NotificationPrivacy::Public;
    // Milliseconds off, on, off, on ...; empty: the service's default.
    std::vector<int> VibrationPattern;
};

} // namespace platform
