/*
 * Converts between the clock, Unix timestamps in seconds and time spans, and words a span for
 * display.
 */
#include "utils/TimeTool.h"

#include "engine/base/Clock.h"
#include "engine/base/Format.h"

namespace Ostrel::Utils {

std::int64_t TimeTool::Now() {
    // Integer division drops the fraction of a second, which PreciseNow keeps.
    return (engine::Clock::Now() - Jan1St1970()).Ticks() / engine::TimeSpan::TicksPerSecond;
}

double TimeTool::PreciseNow() {
    return (engine::Clock::Now() - Jan1St1970()).TotalSeconds();
}

engine::DateTime TimeTool::GetDateTime(std::int64_t unixTimeStamp) {
    return Jan1St1970().AddSeconds(static_cast<double>(unixTimeStamp)).ToLocalTime();
}

engine::TimeSpan TimeTool::GetTimeSpan(std::int64_t startTimestamp, std::int64_t endTimeStamp) {
    return GetDateTime(endTimeStamp) - GetDateTime(startTimestamp);
}

engine::TimeSpan TimeTool::GetTimeSpan(engine::DateTime startDateTime, engine::DateTime endDateTime) {
    return endDateTime - startDateTime;
}

std::string TimeTool::ToReadableString(engine::TimeSpan span) {
    // A part of zero or less yields an empty string, so a span under a second ends up as "0
    // seconds".
    auto part = [](int value, const char* pattern) {
        return value > 0 ? engine::Format(pattern, value) : std::string();
    };
    std::string formatted =
        engine::Format("{0}{1}{2}{3}", part(span.Days(), "{0:0} d, "), part(span.Hours(), "{0:0} h, "),
                       part(span.Minutes(), "{0:0} m, "), part(span.Seconds(), "{0:0} s"));
    // Ninety minutes give "1 h, 30 m, " with no seconds after it, so the trailing separator is cut
    // to leave "1 h, 30 m".
    if (formatted.ends_with(", ")) {
        formatted.resize(formatted.size() - 2);
    }
    return formatted.empty() ? "0 seconds" : formatted;
}

} // namespace Ostrel::Utils
