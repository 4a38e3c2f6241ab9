/*
 * Checks a calendar type that stores a tick count together with a kind: UTC, local or unspecified.
 * The tests convert values to ticks, Unix seconds, a packed 64-bit form and ISO text, mostly in
 * both directions, and probe the ends of the supported range. Equality ignores the kind, so the
 * tests compare Kind() separately wherever it matters. The time zone tests first put the process
 * in a fixed zone through ScopedTimeZone, which makes their results independent of the machine.
 */
#include "engine/base/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

constexpr auto Utc = DateTimeKind::Utc;
constexpr auto Local = DateTimeKind::Local;
constexpr auto Unspecified = DateTimeKind::Unspecified;

TEST(DateTimeTest, CalendarMatchesTicks) {
    // Ticks computed independently from the proleptic Gregorian day count.
    struct Case {
        int year, month, day, hour, minute, second, millisecond;
        std::int64_t ticks;
    };
    // A tick is 100 ns, so a millisecond has 10,000 and the last one of year 9999 starts 9,999
    // ticks before MaxTicks. The last day of year 400 has 146,096 days before it, exactly four
    // times the 36,524 days of a common century; dividing by that length alone would wrongly give
    // a fifth century.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0},
        {400, 12, 31, 0, 0, 0, 0, 126'226'944'000'000'000}, // last day of a 400-year cycle
        {401, 1, 1, 0, 0, 0, 0, 126'227'808'000'000'000},
        {1600, 12, 31, 23, 59, 59, 999, 504'911'231'999'990'000},
        {1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks},
        {2000, 2, 29, 12, 30, 45, 678, 630'874'242'456'780'000},
        {2100, 3, 1, 0, 0, 0, 0, 662'431'392'000'000'000}, // 2100 is no leap year
        {2026, 12, 20, 10, 0, 0, 0, 639'333'576'000'000'000},
        {9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const DateTime fromCalendar(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        EXPECT_EQ(fromCalendar.Ticks(), c.ticks);
        const DateTime fromTicks(c.ticks);
        EXPECT_EQ(fromTicks.Year(), c.year);
        EXPECT_EQ(fromTicks.Month(), c.month);
        EXPECT_EQ(fromTicks.Day(), c.day);
        EXPECT_EQ(fromTicks.Hour(), c.hour);
        EXPECT_EQ(fromTicks.Minute(), c.minute);
        EXPECT_EQ(fromTicks.Second(), c.second);
        EXPECT_EQ(fromTicks.Millisecond(), c.millisecond);
    }
}

TEST(DateTimeTest, InvalidValuesThrow) {
    EXPECT_THROW(DateTime(2023, 2, 29, 0, 0, 0), std::out_of_range);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_THROW(DateTime(1900, 2, 29, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 4, 31, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 13, 1, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 0, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(10000, 1, 1, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 0, 60, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 0, 0, 0, 1000), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    // The accepted counterpart: a real leap day with every time field at its largest value.
    EXPECT_NO_THROW(DateTime(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(DateTime::MaxValue().Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
}

TEST(DateTimeTest, UnixSeconds) {
    const DateTime epoch = DateTime::FromUnixSeconds(0);
    EXPECT_EQ(epoch.Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(epoch.Kind(), Utc);
    // The difference from the epoch is 17,977,608,000,000,000 ticks, which at 10,000,000 ticks a
    // second gives this number. The comparison covers ticks only; the kind is checked above.
    EXPECT_EQ(DateTime::FromUnixSeconds(1'797'760'800), DateTime(2026, 12, 20, 10, 0, 0, 0, Utc));
    EXPECT_EQ(DateTime::FromUnixSeconds(1.9, Unspecified).Kind(), Unspecified);
    EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1, 0, 0, 1, 900).ToUnixSeconds(), 1.9);
    // Moments before 1970 give negative seconds.
    EXPECT_DOUBLE_EQ(DateTime(1969, 12, 31, 23, 59, 59).ToUnixSeconds(), -1.0);
}

TEST(DateTimeTest, ArithmeticKeepsTheKindAndChecksTheRange) {
    const DateTime local(2026, 3, 1, 0, 0, 0, 0, Local);
    EXPECT_EQ((local + TimeSpan(1, 0, 0)).Kind(), Local);
    EXPECT_EQ(local.AddDays(-1.5).Kind(), Local);
    const DateTime utc(2026, 3, 1, 0, 0, 0, 0, Utc);
    const DateTime later = utc.AddHours(25.5);
    EXPECT_EQ(later.Kind(), Utc);
    // 25.5 hours are one day, one hour and 30 minutes. With four arguments TimeSpan starts at
    // days, with three at hours.
    EXPECT_EQ(later - utc, TimeSpan(1, 1, 30, 0));
    EXPECT_EQ((utc - TimeSpan(1, 0, 0, 0)).Day(), 28);
    // Comparisons look at the ticks only.
    EXPECT_EQ(local, utc);
    EXPECT_LT(utc, later);

    // The double versions round to the millisecond, half away from zero.
    EXPECT_EQ(utc.AddSeconds(0.0005) - utc, TimeSpan(TimeSpan::TicksPerMillisecond));
    EXPECT_EQ(utc.AddSeconds(-0.0005) - utc, TimeSpan(-TimeSpan::TicksPerMillisecond));
    // 0.000008 minutes are 0.48 ms, which rounds down to nothing.
    EXPECT_EQ(utc.AddMinutes(0.000008), utc);

    // A single tick past either end is enough to throw; arithmetic does not pin the result as the
    // time zone conversions do.
    EXPECT_THROW(DateTime::MaxValue() + TimeSpan(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue() - TimeSpan(1), std::out_of_range);
    EXPECT_THROW(utc + TimeSpan::MaxValue(), std::out_of_range);
    EXPECT_THROW(utc + TimeSpan::MinValue(), std::out_of_range);
    // The whole calendar has only 3,652,059 days.
    EXPECT_THROW(utc.AddDays(1e7), std::out_of_range);
    // NaN compares false with both limits, so a check that only rejects values below or above them
    // would let it through.
    EXPECT_THROW(utc.AddSeconds(std::nan("")), std::out_of_range);
    // The fraction falls 0.864 ms short of midnight and rounds to 23:59:59.999 on the last day.
    // Rounding up to the full day would leave the range.
    EXPECT_EQ(DateTime::MinValue().AddDays(3'652'058.999'999'99).Ticks(), DateTime::MaxTicks - 9'999);
}

TEST(DateTimeTest, BinaryRawForm) {
    struct Case {
        std::uint64_t raw;
        std::int64_t ticks;
        DateTimeKind kind;
        std::uint64_t rawWritten;
    };
    // The top two bits hold the kind and the lower 62 the ticks: 0 is unspecified, 1 UTC, and 2 or
    // 3 local.
    constexpr std::uint64_t utcBit = std::uint64_t{1} << 62;
    constexpr std::uint64_t localBit = std::uint64_t{2} << 62;
    const auto max = static_cast<std::uint64_t>(DateTime::MaxTicks);
    const Case cases[] = {
        {0, 0, Unspecified, 0},
        {utcBit | 639'333'576'000'000'000, 639'333'576'000'000'000, Utc, utcBit | 639'333'576'000'000'000},
        {localBit | max, DateTime::MaxTicks, Local, localBit | max},
        {utcBit | localBit | 5, 5, Local, utcBit | localBit | 5}, // kind 3: local time in a repeated DST hour
    };
    for (const Case& c : cases) {
        const DateTime value = DateTime::FromBinaryRaw(c.raw);
        EXPECT_EQ(value.Ticks(), c.ticks);
        EXPECT_EQ(value.Kind(), c.kind);
        EXPECT_EQ(value.ToBinaryRaw(), c.rawWritten);
    }
    // Arithmetic must carry the raw kind along: Kind() reports Local for both 2 and 3, so only the
    // raw form shows that the repeated-hour mark survived.
    EXPECT_EQ(DateTime::FromBinaryRaw(utcBit | localBit | 5).AddHours(1).ToBinaryRaw() >> 62, 3u);
    EXPECT_THROW(DateTime::FromBinaryRaw(max + 1), std::out_of_range);
    // With all 62 tick bits set the count is about 4.6e18, above MaxTicks at about 3.2e18, so the
    // tick part needs its own check after the kind is split off.
    EXPECT_THROW(DateTime::FromBinaryRaw(utcBit | ((std::uint64_t{1} << 62) - 1)), std::out_of_range);
}

TEST(DateTimeTest, IsoText) {
    EXPECT_EQ(DateTime(2026, 12, 20, 10, 0, 0, 0, Utc).ToIsoString(), "2026-12-20T10:00:00.000Z");
    EXPECT_EQ(DateTime(5, 6, 7, 8, 9, 10, 11, Local).ToIsoString(), "0005-06-07T08:09:10.011");
    // Digits below the millisecond are cut off, not rounded; rounding .9999999 up would run past
    // the last year.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, Unspecified).ToIsoString(), "9999-12-31T23:59:59.999");

    struct Good {
        const char* text;
        std::int64_t ticks;
        DateTimeKind kind;
    };
    const std::int64_t base = DateTime(2026, 12, 20, 10, 0, 0).Ticks();
    // One to seven fraction digits are read as if padded on the right to seven: .5 becomes
    // 5,000,000 ticks and .1234567 becomes 1,234,567. Only a trailing Z makes the value UTC.
    const Good good[] = {
        {"2026-12-20T10:00:00Z", base, Utc},
        {"2026-12-20T10:00:00", base, Unspecified},
        {"2026-12-20T10:00:00.5Z", base + 5'000'000, Utc},
        {"2026-12-20T10:00:00.123Z", base + 1'230'000, Utc},
        {"2026-12-20T10:00:00.1234567", base + 1'234'567, Unspecified},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        DateTime parsed;
        ASSERT_TRUE(DateTime::TryParseIso(g.text, parsed));
        EXPECT_EQ(parsed.Ticks(), g.ticks);
        EXPECT_EQ(parsed.Kind(), g.kind);
    }

    const char* bad[] = {
        "",
        "2026-12-20",
        "2026-12-20 10:00:00Z",
        "2026-12-20T10:00Z",
        "2026-12-20T10:00:00.Z",
        "2026-12-20T10:00:00.12345678Z",
        "2026-12-20T10:00:00z",
        "2026-12-20T10:00:00Z ",
        "2026-12-20T10:00:00+01:00",
        "2026-02-30T10:00:00Z",
        "2026-12-20T24:00:00Z",
        "0000-12-20T10:00:00Z",
        "2026-1a-20T10:00:00Z",
    };
    // A failed parse must leave the output alone, so it starts from a value whose ticks and kind
    // would both reveal a write.
    const DateTime untouched(2000, 1, 1, 0, 0, 0, 0, Utc);
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        DateTime out = untouched;
        EXPECT_FALSE(DateTime::TryParseIso(text, out));
        EXPECT_EQ(out.Ticks(), untouched.Ticks());
        EXPECT_EQ(out.Kind(), Utc);
    }

    // Whole milliseconds and UTC survive the trip through text. A local value would not keep its
    // kind, since it is written without a suffix and read back as unspecified.
    const DateTime moment = DateTime(2031, 7, 9, 23, 1, 2, 345, Utc);
    DateTime back;
    ASSERT_TRUE(DateTime::TryParseIso(moment.ToIsoString(), back));
    EXPECT_EQ(back.ToBinaryRaw(), moment.ToBinaryRaw());
}

// Puts the process in a time zone given as a POSIX rule, which the C library reads without any zone
// files, and restores the previous setting afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) {
            // Copied into a string because the setenv call below may invalidate the pointer that
            // getenv returned.
            previous = old;
        }
        setenv("TZ", rule, 1);
        // Makes the C library read TZ again; the destructor needs the same call after restoring
        // it.
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous) {
            setenv("TZ", previous->c_str(), 1);
        } else {
            // No saved value means TZ was not set at all, which is not the same as being set to an
            // empty string.
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would restore the old setting a second time, possibly while another zone is meant to
    // be in force.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous;
};

TEST(DateTimeTest, LocalTimeFollowsTheZoneAtThatMoment) {
    // One hour east of UTC, summer time from the last Sunday of March to the last Sunday of October.
    const ScopedTimeZone zone("XST-1XDT,M3.5.0,M10.5.0/3");
    struct Case {
        DateTime utc;
        int localHour;
    };
    const Case cases[] = {
        {DateTime(2026, 1, 15, 12, 0, 0, 0, Utc), 13},  {DateTime(2026, 7, 15, 12, 0, 0, 250, Utc), 14},
        {DateTime(2026, 3, 29, 0, 59, 59, 0, Utc), 1},  // just before the spring change
        {DateTime(2026, 3, 29, 1, 0, 0, 0, Utc), 3},    // just after it
        {DateTime(2026, 12, 31, 23, 30, 0, 0, Utc), 0}, // into the next year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc.ToIsoString());
        const DateTime local = c.utc.ToLocalTime();
        EXPECT_EQ(local.Kind(), Local);
        EXPECT_EQ(local.Hour(), c.localHour);
        EXPECT_EQ(local.Millisecond(), c.utc.Millisecond());
        // The way back is unique because none of the cases falls in the hour that repeats in
        // October.
        const DateTime back = local.ToUniversalTime();
        EXPECT_EQ(back.Ticks(), c.utc.Ticks());
        EXPECT_EQ(back.Kind(), Utc);
        // An unspecified value is taken as UTC one way and as local time the other, as in .NET.
        EXPECT_EQ(DateTime(c.utc.Ticks(), Unspecified).ToLocalTime().Ticks(), local.Ticks());
        EXPECT_EQ(DateTime(local.Ticks(), Unspecified).ToUniversalTime().Ticks(), c.utc.Ticks());
    }
    // A value already of the wanted kind stays as it is, so a second call does not add the offset
    // again.
    EXPECT_EQ(cases[0].utc.ToLocalTime().ToLocalTime().Ticks(), cases[0].utc.ToLocalTime().Ticks());
    EXPECT_EQ(cases[0].utc.ToUniversalTime().Ticks(), cases[0].utc.Ticks());
    // Results past either end of the calendar are pinned to it.
    EXPECT_EQ(DateTime(0, Local).ToUniversalTime().Ticks(), 0);
    // This zone is ahead of UTC, so ToLocalTime can only run past the upper end and
    // ToUniversalTime past the lower one.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);
}

TEST(DateTimeTest, LocalTimeWestOfUtc) {
    // Five hours west of UTC in winter: 03:00 on the 20th is 22:00 on the 19th, so the date
    // changes too.
    const ScopedTimeZone zone("YST5YDT,M3.2.0,M11.1.0");
    const DateTime utc(2026, 12, 20, 3, 0, 0, 0, Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Day(), 19);
    EXPECT_EQ(local.Hour(), 22);
    EXPECT_EQ(local.ToUniversalTime(), utc);
    // West of UTC the conversion to universal time adds hours, which reaches the upper end that
    // the eastern zone could not test in this direction.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, Local).ToUniversalTime().Ticks(), DateTime::MaxTicks);
}

} // namespace
