#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/TimeSpan.h"

#include <cstdint>
#include <string>

namespace Ostrel::Utils {

// Unix-time conversions and a readable duration text.
class TimeTool {
public:
    static engine::DateTime Jan1St1970() {
        return engine::DateTime(1970, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc);
    }

    // Whole seconds since the Unix epoch, the fraction cut off toward zero.
    static std::int64_t Now();
    static double PreciseNow();
    // The moment that many seconds after the epoch, in the device's local time.
    static engine::DateTime GetDateTime(std::int64_t unixTimeStamp);
    static engine::TimeSpan GetTimeSpan(std::int64_t startTimestamp, std::int64_t endTimeStamp);
    static engine::TimeSpan GetTimeSpan(engine::DateTime startDateTime, engine::DateTime endDateTime);
    // "1 d, 2 h, 3 m, 4 s" with the zero parts left out; "0 seconds" when nothing is left.
    static std::string ToReadableString(engine::TimeSpan span);
};

} // namespace Ostrel::Utils
