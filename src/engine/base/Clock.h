#pragma once

#include "engine/base/DateTime.h"

namespace engine {

// The one source of "now": the game asks Clock::Now() and never the system directly, so tests and
// scripts can install a SettableClock and move time at will.
class Clock {
public:
    virtual ~Clock() = default;

    // The current moment, kind Utc.
    virtual DateTime UtcNow() const = 0;

    // The installed clock, the system clock unless SetCurrent was given another one.
    static Clock& Current();
    // Installs a clock that the caller keeps alive while it is current; nullptr restores the system clock.
    static void SetCurrent(Clock* clock);
    // The clock SetCurrent installed, nullptr while the system clock is current.
    static Clock* Installed();
    static DateTime Now() { return Current().UtcNow(); }

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

} // namespace engine
