/*
 * Reads the platform's wall clock, rescales its time since the epoch to DateTime ticks, and
 * offsets that into a UTC DateTime.
 */
#include "engine/base/SystemClock.h"

#include <chrono>

namespace engine {

DateTime SystemClock::UtcNow() const {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TicksPerSecond>>;
    const auto sinceEpoch =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime(DateTime::UnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc);
}

} // namespace engine
