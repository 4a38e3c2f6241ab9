/*
 * Converts between a single count of 100 ns ticks and its other forms: calendar fields, the 64-bit
 * stored value, local time and ISO text. The calendar constructor turns fields into ticks, and
 * DateFromTicks goes the other way for the getters, ToIsoString and ToUniversalTime. The
 * constructors and Add keep the count within 0 and MaxTicks, so DateFromTicks needs no range
 * check. The double Add* methods round to milliseconds first and then go through Add. Zone
 * conversions use the C library in whole seconds and carry the finer ticks around it.
 */
#include "engine/base/DateTime.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace engine {

namespace {

constexpr std::int64_t TicksPerMillisecond = TimeSpan::TicksPerMillisecond;
constexpr std::int64_t TicksPerDay = TimeSpan::TicksPerDay;
// The low 62 bits. MaxTicks lies below 2^62, so a valid tick count never touches the two kind bits
// above.
constexpr std::uint64_t TicksMask = (std::uint64_t{1} << 62) - 1;
// Whole milliseconds from 0001-01-01 to 10000-01-01, the bound of the double Add* methods.
constexpr std::int64_t MaxMillis = 3'652'059LL * 86'400'000LL;

// Days before each month, indexed by month - 1. The 13th entry closes December, so days[month] -
// days[month - 1] is the length of any month from 1 to 12.
constexpr int DaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int DaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

const int* DaysToMonth(int year) {
    return IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
}

struct CalendarDate {
    int Year;
    int Month;
    int Day;
};

// Splits a day count into the proleptic Gregorian date through the 400-, 100-, 4- and 1-year cycles.
CalendarDate DateFromTicks(std::int64_t ticks) {
    int n = static_cast<int>(ticks / TicksPerDay);
    const int y400 = n / 146'097;
    n -= y400 * 146'097;
    int y100 = n / 36'524;
    // A 400-year cycle has 4 * 36,524 + 1 days, so its last day, n = 146,096, divides to 4. Left
    // at 4, 0400-12-31 would come out as 0401-01-01.
    if (y100 == 4) {
        y100 = 3; // the last day of a 400-year cycle
    }
    n -= y100 * 36'524;
    const int y4 = n / 1461;
    n -= y4 * 1461;
    int y1 = n / 365;
    // The same correction for four years: day 1460 of the cycle divides to 4 but is still 31
    // December of the fourth year.
    if (y1 == 4) {
        y1 = 3; // the last day of a leap cycle
    }
    n -= y1 * 365;
    const int year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    const int* days = DaysToMonth(year);
    int month = 1;
    // Here n is the zero-based day of the year, always below days[12], so the loop stops by
    // December. With n = 59 a common year gives 1 March, a leap year 59 - 31 + 1 = 29 February.
    while (n >= days[month]) {
        ++month;
    }
    return {year, month, n - days[month - 1] + 1};
}

std::int64_t ClampTicks(std::int64_t ticks) {
    return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

// Plain division truncates toward zero, which would move moments before 1970 a second forward: -1
// tick over 10,000,000 gives 0, while the floor is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Offset of the device's zone from UTC at a UTC moment, in ticks. tzset first, because localtime_r
// need not notice a changed TZ by itself (mktime does, so both directions see the same zone).
std::int64_t LocalOffsetAt(std::int64_t utcTicks) {
    const std::time_t seconds =
        static_cast<std::time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    tzset();
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        throw std::runtime_error("DateTime::ToLocalTime: the C library cannot convert " +
                                 std::to_string(seconds) + " s since 1970 to local time");
    }
    // timegm reads the local fields as if they were UTC, so the difference is the offset: two
    // hours east gives 7200 s, or 72,000,000,000 ticks.
    return (static_cast<std::int64_t>(timegm(&local)) - seconds) * DateTime::TicksPerSecond;
}

// Pads with zeros on the left; a value wider than width is written in full, not cut.
void AppendPadded(std::string& out, int value, std::size_t width) {
    const std::string digits = std::to_string(value);
    if (digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

[[noreturn]] void ThrowBadDate(const char* what, int year, int month, int day, int hour, int minute,
                               int second, int millisecond) {
    throw std::out_of_range(std::string("DateTime: ") + what + " out of range in " + std::to_string(year) +
                            "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
                            std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                            std::to_string(second) + "." + std::to_string(millisecond));
}

// An enum can hold a number without a name, so a cast value such as 3 is refused here, before it
// could spill into the stored form.
DateTimeKind CheckedKind(DateTimeKind kind) {
    if (static_cast<std::uint8_t>(kind) > static_cast<std::uint8_t>(DateTimeKind::Local)) {
        throw std::invalid_argument("DateTime: invalid kind " + std::to_string(static_cast<int>(kind)));
    }
    return kind;
}

// Reads exactly `count` decimal digits at `pos`; false on anything else.
bool ReadDigits(const std::string& text, std::size_t& pos, std::size_t count, int& value) {
    // On any failure pos stays where it was, but value may already hold part of the number.
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Consumes the character only on a match, so a false result also serves to detect an optional '.'
// or 'Z'.
bool ReadChar(const std::string& text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) {
        return false;
    }
    ++pos;
    return true;
}

} // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks(ticks), kind(CheckedKind(kind)) {
    if (ticks < 0 || ticks > MaxTicks) {
        throw std::out_of_range("DateTime: ticks " + std::to_string(ticks) + " lie outside 0 ... " +
                                std::to_string(MaxTicks));
    }
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind(CheckedKind(kind)) {
    const auto fail = [&](const char* what) {
        ThrowBadDate(what, year, month, day, hour, minute, second, millisecond);
    };
    if (year < 1 || year > 9999) {
        fail("year");
    }
    if (month < 1 || month > 12) {
        fail("month");
    }
    const int* days = DaysToMonth(year);
    // The month must be checked before this line, since it indexes the table.
    if (day < 1 || day > days[month] - days[month - 1]) {
        fail("day");
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        fail("time of day");
    }
    if (millisecond < 0 || millisecond > 999) {
        fail("millisecond");
    }
    // Counts the days of the full years before this one, with their leap days. For 1970-01-01:
    // 1969 * 365 + 492 - 19 + 4 = 719,162 days, which times TicksPerDay is UnixEpochTicks.
    const int y = year - 1;
    const std::int64_t dayNumber =
        static_cast<std::int64_t>(y) * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    ticks = dayNumber * TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * TicksPerSecond + millisecond * TicksPerMillisecond;
}

DateTime DateTime::FromUnixSeconds(double seconds, DateTimeKind kind) {
    return DateTime(UnixEpochTicks, kind).AddSeconds(seconds);
}

DateTime DateTime::FromBinaryRaw(std::uint64_t raw) {
    // 62 bits can hold more than MaxTicks, so the masked value still needs the check below; it
    // cannot be negative.
    const auto rawTicks = static_cast<std::int64_t>(raw & TicksMask);
    if (rawTicks > MaxTicks) {
        throw std::out_of_range("DateTime::FromBinaryRaw: ticks " + std::to_string(rawTicks) +
                                " exceed the maximum " + std::to_string(MaxTicks));
    }
    // Kind 3 is .NET's local time in the repeated hour of a DST change; it is still local time.
    const std::uint64_t kindBits = raw >> 62;
    const DateTimeKind rawKind = kindBits == 0   ? DateTimeKind::Unspecified
                                 : kindBits == 1 ? DateTimeKind::Utc
                                                 : DateTimeKind::Local;
    DateTime result(rawTicks, rawKind);
    // The constructor accepts no kind above Local, so the mark is set afterwards. ToBinaryRaw
    // needs it to write the same 64 bits back.
    result.ambiguousDst = kindBits == 3;
    return result;
}

std::uint64_t DateTime::ToBinaryRaw() const {
    const std::uint64_t kindBits = ambiguousDst ? 3 : static_cast<std::uint64_t>(kind);
    return static_cast<std::uint64_t>(ticks) | (kindBits << 62);
}

int DateTime::Year() const {
    return DateFromTicks(ticks).Year;
}
int DateTime::Month() const {
    return DateFromTicks(ticks).Month;
}
int DateTime::Day() const {
    return DateFromTicks(ticks).Day;
}
int DateTime::Hour() const {
    // Tick 0 is a midnight, so the whole hours since then modulo 24 give the hour; the smaller
    // units work the same way.
    return static_cast<int>(ticks / TimeSpan::TicksPerHour % 24);
}
int DateTime::Minute() const {
    return static_cast<int>(ticks / TimeSpan::TicksPerMinute % 60);
}
int DateTime::Second() const {
    return static_cast<int>(ticks / TicksPerSecond % 60);
}
int DateTime::Millisecond() const {
    return static_cast<int>(ticks / TicksPerMillisecond % 1000);
}

double DateTime::ToUnixSeconds() const {
    // A double is exact only up to 2^53 ticks, about 28.5 years from 1970; beyond that the last
    // ticks may be rounded.
    return static_cast<double>(ticks - UnixEpochTicks) / static_cast<double>(TicksPerSecond);
}

DateTime DateTime::ToLocalTime() const {
    // Returning the value itself keeps ambiguousDst; a converted result starts with it false.
    if (kind == DateTimeKind::Local) {
        return *this;
    }
    // Like .NET, a result past either end of the calendar is pinned to that end.
    return DateTime(ClampTicks(ticks + LocalOffsetAt(ticks)), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) {
        return *this;
    }
    const CalendarDate date = DateFromTicks(ticks);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0.
    local.tm_year = date.Year - 1900;
    local.tm_mon = date.Month - 1;
    local.tm_mday = date.Day;
    local.tm_hour = Hour();
    local.tm_min = Minute();
    local.tm_sec = Second();
    local.tm_isdst = -1; // let the zone rules decide whether summer time applies
    // -1 is also the valid answer for 1969-12-31 23:59:59 UTC, so errno is cleared first to tell
    // that second from a failure.
    errno = 0;
    const std::time_t utcSeconds = std::mktime(&local);
    if (utcSeconds == static_cast<std::time_t>(-1) && errno != 0) {
        throw std::runtime_error("DateTime::ToUniversalTime: the C library cannot convert local time " +
                                 ToIsoString() + " to UTC");
    }
    // mktime knows only whole seconds, so the remainder is added back from the original ticks:
    // half a second returns as 5,000,000.
    const std::int64_t utcTicks =
        UnixEpochTicks + static_cast<std::int64_t>(utcSeconds) * TicksPerSecond + ticks % TicksPerSecond;
    return DateTime(ClampTicks(utcTicks), DateTimeKind::Utc);
}

DateTime DateTime::Add(TimeSpan span) const {
    const std::int64_t delta = span.Ticks();
    // Compares against the room left on each side instead of testing ticks + delta, which could
    // overflow for a very large span.
    if (delta > MaxTicks - ticks || delta < -ticks) {
        throw std::out_of_range("DateTime::Add: " + ToIsoString() + " plus " + span.ToString() +
                                " leaves the range of a date-time");
    }
    DateTime result(ticks + delta, kind);
    result.ambiguousDst = ambiguousDst;
    return result;
}

namespace {

// .NET Framework's rounding of the double Add* methods: to the nearest millisecond, half away from zero.
TimeSpan RoundedMilliseconds(double value, double millisecondsPerUnit, const char* what) {
    // The cast below truncates, so adding half a unit away from zero first does the rounding:
    // AddSeconds(0.0625) is 62.5 ms and becomes 63, and -0.0625 becomes -63.
    const double millis = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    // The negated test also rejects NaN.
    if (!(millis > -static_cast<double>(MaxMillis) && millis < static_cast<double>(MaxMillis))) {
        throw std::out_of_range(std::string("DateTime::") + what + ": " + std::to_string(value) +
                                " is beyond the range of a date-time");
    }
    // The range test must come before this cast, because converting a double that does not fit is
    // undefined. Within the bound, the product fits in 64 bits.
    return TimeSpan(static_cast<std::int64_t>(millis) * TicksPerMillisecond);
}

} // namespace

// Only the upper end is pinned; a negative span reaching before year 1 still throws from Add.
DateTime DateTime::AddUpToLast(TimeSpan span) const {
    if (span.Ticks() > MaxTicks - ticks) {
        DateTime last(MaxTicks, kind);
        return last;
    }
    return Add(span);
}

// Only the added amount is rounded, so ticks finer than a millisecond already in this moment
// survive. AddHours(1.5) adds 5,400,000 ms.
DateTime DateTime::AddHours(double hours) const {
    return Add(RoundedMilliseconds(hours, 3'600'000.0, "AddHours"));
}
DateTime DateTime::AddMinutes(double minutes) const {
    return Add(RoundedMilliseconds(minutes, 60'000.0, "AddMinutes"));
}
DateTime DateTime::AddSeconds(double seconds) const {
    return Add(RoundedMilliseconds(seconds, 1000.0, "AddSeconds"));
}
DateTime DateTime::AddDays(double days) const {
    return Add(RoundedMilliseconds(days, 86'400'000.0, "AddDays"));
}

// Cuts finer ticks off instead of rounding, so 0.9999 s prints as .999. Local and Unspecified
// times look alike here, and parsing either gives Unspecified.
std::string DateTime::ToIsoString() const {
    const CalendarDate date = DateFromTicks(ticks);
    std::string out;
    out.reserve(24);
    AppendPadded(out, date.Year, 4);
    out.push_back('-');
    AppendPadded(out, date.Month, 2);
    out.push_back('-');
    AppendPadded(out, date.Day, 2);
    out.push_back('T');
    AppendPadded(out, Hour(), 2);
    out.push_back(':');
    AppendPadded(out, Minute(), 2);
    out.push_back(':');
    AppendPadded(out, Second(), 2);
    out.push_back('.');
    AppendPadded(out, Millisecond(), 3);
    if (kind == DateTimeKind::Utc) {
        out.push_back('Z');
    }
    return out;
}

bool DateTime::TryParseIso(const std::string& text, DateTime& out) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Every field has a fixed width and pos moves through them in order; the first mismatch ends
    // the chain.
    if (!ReadDigits(text, pos, 4, year) || !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, month) ||
        !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, day) || !ReadChar(text, pos, 'T') ||
        !ReadDigits(text, pos, 2, hour) || !ReadChar(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !ReadChar(text, pos, ':') || !ReadDigits(text, pos, 2, second)) {
        return false;
    }
    // Up to seven fraction digits: the full tick precision.
    std::int64_t fractionTicks = 0;
    if (ReadChar(text, pos, '.')) {
        std::int64_t scale = TicksPerSecond;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (++digits > 7) {
                return false;
            }
            // The first digit is worth 1,000,000 ticks and each later one a tenth of that: ".25"
            // gives 2,000,000 + 500,000.
            scale /= 10;
            fractionTicks += (text[pos] - '0') * scale;
            ++pos;
        }
        if (digits == 0) {
            return false;
        }
    }
    const DateTimeKind parsedKind = ReadChar(text, pos, 'Z') ? DateTimeKind::Utc : DateTimeKind::Unspecified;
    // Anything left over, such as a numeric zone offset, makes the text invalid.
    if (pos != text.size()) {
        return false;
    }
    try {
        const DateTime whole(year, month, day, hour, minute, second, 0, parsedKind);
        // The fraction stays below one second, so even the last second of 9999 ends at MaxTicks at
        // most. out is assigned only once both constructors have succeeded.
        out = DateTime(whole.ticks + fractionTicks, parsedKind);
    } catch (const std::out_of_range&) {
        return false; // a well-formed text naming a day or time that does not exist
    }
    return true;
}

} // namespace engine
