#pragma once

#include <compare>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

// A signed duration in 100 ns ticks, with .NET semantics (components truncate toward zero).
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 600'000'000;
    static constexpr std::int64_t TicksPerHour = 36'000'000'000;
    static constexpr std::int64_t TicksPerDay = 864'000'000'000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks(ticks) {}
    // Both throw std::out_of_range when the total does not fit the tick range.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    // The double factories round to the nearest whole millisecond (half away from zero) as .NET Framework
    // did, so FromHours(7.0 / 12) is exact to the millisecond on every platform; NaN throws
    // std::invalid_argument and a value beyond the tick range std::out_of_range.
    static TimeSpan FromDays(double v);
    static TimeSpan FromHours(double v);
    static TimeSpan FromMinutes(double v);
    static TimeSpan FromSeconds(double v);
    static TimeSpan FromMilliseconds(double v);
    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static constexpr TimeSpan MinValue() { return TimeSpan(std::numeric_limits<std::int64_t>::min()); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(std::numeric_limits<std::int64_t>::max()); }

    constexpr std::int64_t Ticks() const { return ticks; }
    // Components: Days any sign; Hours -23..23, Minutes and Seconds -59..59, Milliseconds -999..999.
    int Days() const;
    int Hours() const;
    int Minutes() const;
    int Seconds() const;
    int Milliseconds() const;
    double TotalDays() const;
    double TotalHours() const;
    double TotalMinutes() const;
    double TotalSeconds() const;
    double TotalMilliseconds() const;

    // The custom format hh\:mm\:ss: the hours component (0-23, days dropped), no sign.
    std::string ToHhMmSs() const;
    // The constant form [-][d.]hh:mm:ss[.fffffff], what a plain "{0}" prints.
    std::string ToString() const;

    // Like .NET these throw (std::out_of_range) instead of wrapping when the result has no 64-bit tick count.
    constexpr TimeSpan operator-() const {
        if (ticks == std::numeric_limits<std::int64_t>::min()) {
            ThrowOverflow();
        }
        return TimeSpan(-ticks);
    }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) {
        if ((b.ticks > 0 && a.ticks > std::numeric_limits<std::int64_t>::max() - b.ticks) ||
            (b.ticks < 0 && a.ticks < std::numeric_limits<std::int64_t>::min() - b.ticks)) {
            ThrowOverflow();
        }
        return TimeSpan(a.ticks + b.ticks);
    }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) {
        if ((b.ticks < 0 && a.ticks > std::numeric_limits<std::int64_t>::max() + b.ticks) ||
            (b.ticks > 0 && a.ticks < std::numeric_limits<std::int64_t>::min() + b.ticks)) {
            ThrowOverflow();
        }
        return TimeSpan(a.ticks - b.ticks);
    }
    friend constexpr bool operator==(TimeSpan a, TimeSpan b) = default;
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

private:
    [[noreturn]] static void ThrowOverflow();

    std::int64_t ticks = 0;
};

} // namespace engine
