#pragma once

#include "platform/AnalyticsEvent.h"

#include <cstdint>
#include <string>

namespace platform {

// What a server needs besides the payload to join the events of many players and remove duplicates:
// which install and launch sent an event, in which order, and from which build.
struct AnalyticsEnvelope {
    // Raised whenever a field changes meaning or goes; docs/analytics-event.schema.json follows it.
    static constexpr int Schema = 1;

    std::string EventId;
    std::string InstallId;
    std::string SessionId;
    // Per install, from 1, never reused.
    std::uint64_t Seq = 0;
    std::string AppVersion;
    // "desktop" or "web".
    std::string Platform;
    // "development" or "release".
    std::string Build;
};

// A version 4 UUID in lower-case text, from the operating system's entropy: ids that must never repeat
// across players cannot come from the game's seedable random source.
std::string NewRandomUuid();

// The platform this program was built for, as the envelope names it.
std::string BuildPlatformName();

// One line of analytics.jsonl, without its line break: the envelope's fields, then the event's payload
// as the game records it:
//   {"schema":1,"event_id":"…","install_id":"…","session_id":"…","seq":7,
//    "client_utc":"2026-12-20T10:00:00.000Z","app_version":"1.0.0","platform":"desktop",
//    "build":"release","kind":"design","id":"AddedBoxes","value":5}
std::string ToJsonLine(const AnalyticsEnvelope& envelope, const AnalyticsEvent& event);

// The payload's members alone, comma-separated, without braces.
std::string PayloadMembers(const AnalyticsEvent& event);

} // namespace platform
