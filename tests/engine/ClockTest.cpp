/*
 * Checks that the process-wide clock can be replaced by one that a test sets and moves by hand,
 * and that such a clock reads UTC whatever kind of time it is given.
 */
#include "engine/base/Clock.h"

#include "engine/base/SettableClock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;
using engine::SettableClock;
using engine::TimeSpan;

namespace {

TEST(ClockTest, InstalledClockIsTheSourceOfNow) {
    SettableClock clock(DateTime(2026, 12, 20, 10, 0, 0, 0, DateTimeKind::Utc));
    Clock::SetCurrent(&clock);
    EXPECT_EQ(&Clock::Current(), &clock);
    clock.Advance(TimeSpan(8, 0, 0));
    EXPECT_EQ(Clock::Now(), DateTime(2026, 12, 20, 18, 0, 0));
    // The installed clock is a local variable and Clock holds its address, so it must be taken out
    // before the test returns.
    Clock::SetCurrent(nullptr);

    // Back on the system clock: compare with the standard library's view of now.
    const DateTime now = Clock::Now();
    const auto systemSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
    EXPECT_NEAR(now.ToUnixSeconds(), systemSeconds, 5.0);
}

TEST(ClockTest, SettableClockAlwaysReadsUtc) {
    SettableClock clock;
    EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);
    clock.Set(DateTime(2030, 5, 6, 7, 8, 9));
    EXPECT_EQ(clock.UtcNow().Ticks(), DateTime(2030, 5, 6, 7, 8, 9).Ticks());
    EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);

    const DateTime utc(2030, 5, 6, 7, 8, 9, 0, DateTimeKind::Utc);
    // Local time is converted on the way in, so the original moment comes back in any time zone.
    clock.Set(utc.ToLocalTime());
    EXPECT_EQ(clock.UtcNow(), utc);

    clock.Set(DateTime::MaxValue());
    EXPECT_THROW(clock.Advance(TimeSpan(1)), std::out_of_range);
}

} // namespace
