#pragma once

#include "engine/base/TimeSpan.h"

#include <cstdint>
#include <string>

namespace engine {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// A moment with .NET semantics: 100 ns ticks since 0001-01-01 00:00:00 and a kind flag.
// Arithmetic keeps the kind of the left operand; comparisons look at the ticks only.
class DateTime {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Throws std::out_of_range when ticks lie outside 0 ... MaxTicks.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Calendar constructor (proleptic Gregorian); throws std::out_of_range on an invalid date.
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // 1970-01-01 plus AddSeconds(seconds): rounded to the millisecond like the Add* methods below.
    static DateTime FromUnixSeconds(double seconds, DateTimeKind kind = DateTimeKind::Utc);

    // The stored form: ticks in bits 0-61, kind in bits 62-63. Kind bits 3 read as Local and are
    // written back as 3, as .NET keeps them.
    static DateTime FromBinaryRaw(std::uint64_t raw);
    std::uint64_t ToBinaryRaw() const;

    constexpr std::int64_t Ticks() const { return ticks; }
    constexpr DateTimeKind Kind() const { return kind; }
    // A Local time stored with kind bits 3: .NET's mark for the repeated hour of a change from
    // summer time. Arithmetic keeps it, as it keeps the kind.
    constexpr bool IsAmbiguousDst() const { return ambiguousDst; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;

    // Seconds since 1970-01-01 read from the ticks whatever the kind, as date-time subtraction does.
    double ToUnixSeconds() const;
    // Converts a UTC (or unspecified, taken as UTC) moment to the device's local time, kind Local.
    // The offset is the zone's at that moment (summer time included); results past either end are clamped.
    DateTime ToLocalTime() const;
    // Converts a local (or unspecified, taken as local) moment to UTC; a Utc value is returned unchanged.
    DateTime ToUniversalTime() const;

    // Throws std::out_of_range when the result leaves the representable range. The double versions round
    // to the nearest millisecond, half away from zero, as .NET Framework does.
    DateTime Add(TimeSpan span) const;
    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;
    // Add, with a result past the calendar's end taken as its last moment: the game's timers started
    // on a clock near 9999-12-31 end there instead of failing.
    DateTime AddUpToLast(TimeSpan span) const;

    // ISO 8601 with milliseconds, e.g. 2026-12-20T10:00:00.000Z (the Z only for kind Utc).
    std::string ToIsoString() const;
    // Parses 2026-12-20T10:00:00Z, with an optional fraction of 1 to 7 digits; kind Utc with the Z,
    // Unspecified without. Returns false on bad text and then leaves out unchanged.
    static bool TryParseIso(const std::string& text, DateTime& out);

    friend DateTime operator+(DateTime t, TimeSpan s) { return t.Add(s); }
    friend DateTime operator-(DateTime t, TimeSpan s) { return t.Add(-s); }
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks - b.ticks); }
    friend bool operator==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
    friend auto operator<=>(DateTime a, DateTime b) { return a.ticks <=> b.ticks; }

private:
    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
    bool ambiguousDst = false; // only with kind Local
};

} // namespace engine
