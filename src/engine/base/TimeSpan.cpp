/*
 * Builds durations from whole components or doubles, splits them back into parts or totals, and
 * prints them. Everything rests on one signed 64-bit tick count: constructors and factories check
 * the range before scaling up to ticks, and the accessors derive their results from that count by
 * division. The text functions reuse the component accessors, so they inherit truncation toward
 * zero and have to strip the sign from each part.
 */
#include "engine/base/TimeSpan.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace engine {

namespace {

// Integer division truncates toward zero, so any whole millisecond count within these two bounds
// can be multiplied by TicksPerMillisecond without overflow.
constexpr std::int64_t MaxMilliseconds =
    std::numeric_limits<std::int64_t>::max() / TimeSpan::TicksPerMillisecond;
constexpr std::int64_t MinMilliseconds =
    std::numeric_limits<std::int64_t>::min() / TimeSpan::TicksPerMillisecond;

// The .NET Framework rounding of the double factories: scale to milliseconds, add a half away from zero,
// truncate. Kept to the letter (including the double addition) so results match .NET to the tick.
TimeSpan Interval(double value, double millisecondsPerUnit, const char* what) {
    if (std::isnan(value)) {
        throw std::invalid_argument(std::string("TimeSpan::") + what + ": the value is NaN");
    }
    // FromSeconds(0.0625) gives 62.5 + 0.5 = 63.0, hence 63 ms; -0.0625 gives -62.5 - 0.5 = -63.0,
    // hence -63 ms.
    const double millis = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    // Tested while still a double, because converting an out-of-range double to an integer is
    // undefined. Infinities are rejected here as well.
    if (millis > static_cast<double>(MaxMilliseconds) || millis < static_cast<double>(MinMilliseconds)) {
        throw std::out_of_range(std::string("TimeSpan::") + what + ": " + std::to_string(value) +
                                " is beyond the range of a time span");
    }
    return TimeSpan(static_cast<std::int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}

// Expects 0 to 99. A negative value would produce characters that are not digits, so callers pass
// absolute values.
void AppendTwoDigits(std::string& out, std::int64_t value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

} // namespace

// Defined out of line for the constexpr operators in the header. An operation that reaches it
// during constant evaluation does not compile, while at run time it throws.
void TimeSpan::ThrowOverflow() {
    throw std::out_of_range("TimeSpan: the result is beyond the range of a time span");
}

TimeSpan::TimeSpan(int hours, int minutes, int seconds) {
    // Widened before multiplying, since an int product would already overflow at 596,524 hours.
    // Components need not be normalised: 0 h 90 min and 1 h 30 min both give 5400 s.
    const std::int64_t totalSeconds =
        static_cast<std::int64_t>(hours) * 3600 + static_cast<std::int64_t>(minutes) * 60 + seconds;
    if (totalSeconds > std::numeric_limits<std::int64_t>::max() / TicksPerSecond ||
        totalSeconds < std::numeric_limits<std::int64_t>::min() / TicksPerSecond) {
        throw std::out_of_range("TimeSpan: " + std::to_string(hours) + " h " + std::to_string(minutes) +
                                " min " + std::to_string(seconds) + " s is beyond the range of a time span");
    }
    ticks = totalSeconds * TicksPerSecond;
}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Cannot overflow 64 bits for any int inputs: |days| * 86'400'000 stays below 2^58.
    const std::int64_t totalMilliseconds =
        (static_cast<std::int64_t>(days) * 86'400 + static_cast<std::int64_t>(hours) * 3600 +
         static_cast<std::int64_t>(minutes) * 60 + seconds) *
            1000 +
        milliseconds;
    // The sum fits 64 bits, but its product with TicksPerMillisecond may not, so the limit is
    // applied before scaling.
    if (totalMilliseconds > MaxMilliseconds || totalMilliseconds < MinMilliseconds) {
        throw std::out_of_range("TimeSpan: " + std::to_string(days) + " d " + std::to_string(hours) + " h " +
                                std::to_string(minutes) + " min " + std::to_string(seconds) + " s " +
                                std::to_string(milliseconds) + " ms is beyond the range of a time span");
    }
    ticks = totalMilliseconds * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double v) {
    return Interval(v, 86'400'000.0, "FromDays");
}
TimeSpan TimeSpan::FromHours(double v) {
    return Interval(v, 3'600'000.0, "FromHours");
}
TimeSpan TimeSpan::FromMinutes(double v) {
    return Interval(v, 60'000.0, "FromMinutes");
}
TimeSpan TimeSpan::FromSeconds(double v) {
    return Interval(v, 1000.0, "FromSeconds");
}
TimeSpan TimeSpan::FromMilliseconds(double v) {
    return Interval(v, 1.0, "FromMilliseconds");
}

// The cast cannot lose anything: the whole tick range spans fewer than 11 million days either way.
int TimeSpan::Days() const {
    return static_cast<int>(ticks / TicksPerDay);
}
int TimeSpan::Hours() const {
    // Division and remainder both keep the sign, so minus 90 minutes reads as Hours -1 and Minutes
    // -30.
    return static_cast<int>(ticks / TicksPerHour % 24);
}
int TimeSpan::Minutes() const {
    return static_cast<int>(ticks / TicksPerMinute % 60);
}
int TimeSpan::Seconds() const {
    return static_cast<int>(ticks / TicksPerSecond % 60);
}
int TimeSpan::Milliseconds() const {
    return static_cast<int>(ticks / TicksPerMillisecond % 1000);
}

double TimeSpan::TotalDays() const {
    return static_cast<double>(ticks) / TicksPerDay;
}
double TimeSpan::TotalHours() const {
    return static_cast<double>(ticks) / TicksPerHour;
}
double TimeSpan::TotalMinutes() const {
    return static_cast<double>(ticks) / TicksPerMinute;
}
double TimeSpan::TotalSeconds() const {
    return static_cast<double>(ticks) / TicksPerSecond;
}
double TimeSpan::TotalMilliseconds() const {
    return static_cast<double>(ticks) / TicksPerMillisecond;
}

std::string TimeSpan::ToHhMmSs() const {
    std::string out;
    // Days are not folded in, so 25 hours prints as 01:00:00.
    AppendTwoDigits(out, std::abs(Hours()));
    out.push_back(':');
    AppendTwoDigits(out, std::abs(Minutes()));
    out.push_back(':');
    AppendTwoDigits(out, std::abs(Seconds()));
    return out;
}

std::string TimeSpan::ToString() const {
    // The sign is written once, from the ticks, because a span such as -0.5 s has components that
    // are all zero.
    std::string out = ticks < 0 ? "-" : "";
    const int days = std::abs(Days());
    if (days != 0) {
        out += std::to_string(days);
        out.push_back('.');
    }
    out += ToHhMmSs();
    // The remainder is taken per component so the minimum value (no positive counterpart) works too.
    const std::int64_t fraction = std::abs(ticks % TicksPerSecond);
    if (fraction != 0) {
        const std::string digits = std::to_string(fraction);
        out.push_back('.');
        // Leading zeros keep the place value: 5 ms leaves 50000 ticks, printed as .0050000. The
        // fraction is below 10,000,000, so it has at most seven digits and the subtraction cannot
        // wrap.
        out.append(7 - digits.size(), '0');
        out += digits;
    }
    return out;
}

} // namespace engine
