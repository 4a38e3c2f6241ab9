#pragma once

#include "engine/base/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AnalyticsEventKind : std::uint8_t { Design, Error };

enum class AnalyticsSeverity : std::uint8_t { Debug, Info, Warning, Error, Critical };

// The lower-case name that the JSON Lines file carries.
constexpr std::string_view AnalyticsSeverityName(AnalyticsSeverity severity) {
    switch (severity) {
    case AnalyticsSeverity::Debug:
        return "debug";
    case AnalyticsSeverity::Info:
        return "info";
    case AnalyticsSeverity::Warning:
        return "warning";
    case AnalyticsSeverity::Error:
        return "error";
    case AnalyticsSeverity::Critical:
        return "critical";
    }
    return "unknown";
}

// One event as the service hands it to its sinks. Design events use Id and Value; error events use
// Severity and Message.
struct AnalyticsEvent {
    AnalyticsEventKind Kind = AnalyticsEventKind::Design;
    engine::DateTime Utc;
    std::string Id;
    std::optional<float> Value;
    AnalyticsSeverity Severity = AnalyticsSeverity::Info;
    std::string Message;
};

} // namespace platform
