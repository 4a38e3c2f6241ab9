/*
 * Pins down a signed duration that is counted in ticks, 10,000 to the millisecond. The tests cover
 * how it splits into components, converts from and to fractional units, reports overflow and
 * prints as text. Negative values and the two extremes get the closest attention, because
 * truncation, rounding and negation behave differently there.
 */
#include "engine/base/TimeSpan.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using engine::TimeSpan;

namespace {

TEST(TimeSpanTest, ComponentsTruncateTowardZero) {
    struct Case {
        TimeSpan span;
        int days, hours, minutes, seconds, milliseconds;
    };
    // In the third case 61 s carry into 62 min 1 s, those into 26 h 2 min, and those into 1 day 2
    // h. Minus 1500 ms splits into -1 s and -500 ms, not into -2 s and +500 ms.
    const Case cases[] = {
        {TimeSpan(1, 2, 3, 4, 5), 1, 2, 3, 4, 5},
        {-TimeSpan(1, 2, 3, 4, 5), -1, -2, -3, -4, -5},
        {TimeSpan(0, 25, 61, 61), 1, 2, 2, 1, 0}, // the constructor carries overflowing fields
        {TimeSpan(-1), 0, 0, 0, 0, 0},            // one tick below zero is still "zero" in every component
        {TimeSpan(-TimeSpan::TicksPerMillisecond * 1500), 0, 0, 0, -1, -500},
        {TimeSpan::MinValue(), -10'675'199, -2, -48, -5, -477},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.Ticks());
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
        EXPECT_EQ(c.span.Milliseconds(), c.milliseconds);
    }
}

TEST(TimeSpanTest, TotalsAreFractional) {
    const TimeSpan span(1, 12, 0, 0);
    EXPECT_DOUBLE_EQ(span.TotalDays(), 1.5);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 36.0);
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), 2160.0);
    EXPECT_DOUBLE_EQ(TimeSpan(0, 0, 0, 1, 500).TotalSeconds(), 1.5);
    // A single argument is a number of ticks: -5,000 of 10,000 is half a millisecond below zero.
    EXPECT_DOUBLE_EQ(TimeSpan(-5'000).TotalMilliseconds(), -0.5);
}

TEST(TimeSpanTest, DoubleFactoriesRoundToTheMillisecond) {
    struct Case {
        TimeSpan actual;
        std::int64_t expectedTicks;
    };
    constexpr std::int64_t ms = TimeSpan::TicksPerMillisecond;
    // 7.0 / 12 has no exact binary form, so only the rounding makes it exactly 35 minutes.
    const Case cases[] = {
        {TimeSpan::FromHours(7.0 / 12), 35 * TimeSpan::TicksPerMinute},
        {TimeSpan::FromDays(1), TimeSpan::TicksPerDay},
        {TimeSpan::FromMinutes(-1.5), -90 * TimeSpan::TicksPerSecond},
        {TimeSpan::FromSeconds(0.0005), ms},   // half away from zero
        {TimeSpan::FromSeconds(-0.0005), -ms}, // on both sides
        {TimeSpan::FromSeconds(0.00049), 0},
        {TimeSpan::FromMilliseconds(1.4), ms},
        {TimeSpan::FromMilliseconds(2.5), 3 * ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual.Ticks(), c.expectedTicks);
    }
}

TEST(TimeSpanTest, OutOfRangeThrows) {
    EXPECT_THROW(TimeSpan::FromDays(1e20), std::out_of_range);
    EXPECT_THROW(TimeSpan::FromMilliseconds(-1e300), std::out_of_range);
    EXPECT_THROW(TimeSpan::FromHours(std::numeric_limits<double>::infinity()), std::out_of_range);
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::invalid_argument);
    // Three arguments start with hours, four with days. Either extreme of int is too many of them
    // for the tick count.
    EXPECT_THROW(TimeSpan(std::numeric_limits<int>::max(), 0, 0), std::out_of_range);
    EXPECT_THROW(TimeSpan(std::numeric_limits<int>::min(), 0, 0, 0), std::out_of_range);
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), std::out_of_range);
    EXPECT_THROW(TimeSpan::MinValue() - TimeSpan(1), std::out_of_range);
    // The lowest value lies one tick further from zero than the highest, so its negation does not
    // fit. Adding the two extremes does, and leaves -1.
    EXPECT_THROW(TimeSpan(0) - TimeSpan::MinValue(), std::out_of_range);
    EXPECT_THROW(-TimeSpan::MinValue(), std::out_of_range);
    EXPECT_EQ((TimeSpan::MinValue() + TimeSpan::MaxValue()).Ticks(), -1);
}

TEST(TimeSpanTest, TextForms) {
    struct Case {
        TimeSpan span;
        const char* hhMmSs;
        const char* constant;
    };
    // The fraction has seven digits, one per tick, and appears only when it is not zero: 5 ms
    // print as .0050000. The lowest value ends in 808 where the highest ends in 807, so it cannot
    // be printed by negating it first.
    const Case cases[] = {
        {TimeSpan(7, 59, 58), "07:59:58", "07:59:58"},
        {TimeSpan(1, 2, 0, 0), "02:00:00", "1.02:00:00"}, // days are dropped by hh\:mm\:ss
        {-TimeSpan(1, 2, 3), "01:02:03", "-01:02:03"},    // and so is the sign
        {TimeSpan(), "00:00:00", "00:00:00"},
        {TimeSpan(0, 0, 0, 1, 5), "00:00:01", "00:00:01.0050000"},
        {TimeSpan::MaxValue(), "02:48:05", "10675199.02:48:05.4775807"},
        {TimeSpan::MinValue(), "02:48:05", "-10675199.02:48:05.4775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.span.ToHhMmSs(), c.hhMmSs);
        EXPECT_EQ(c.span.ToString(), c.constant);
    }
}

} // namespace
