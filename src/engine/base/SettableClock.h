#pragma once

#include "engine/base/Clock.h"
#include "engine/base/TimeSpan.h"

namespace engine {

// A clock that stands still until told otherwise, for tests and scripted runs.
class SettableClock final : public Clock {
public:
    // Starts at the given moment (see Set).
    explicit SettableClock(DateTime start = DateTime(2026, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));

    DateTime UtcNow() const override { return now; }

    // Local times are converted to UTC; the ticks of an unspecified one are taken as UTC. The clock
    // always reads kind Utc, like the system clock, so saved moments carry the same kind bits.
    void Set(DateTime moment);
    // Throws std::out_of_range when the clock would leave the calendar.
    void Advance(TimeSpan span) { now = now + span; }

private:
    DateTime now;
};

} // namespace engine
