#include "engine/base/Format.h"

#include "engine/base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// How .NET (Core 3.0 and later) prints floating-point numbers, which these functions follow:
// - General format ("{0}") takes the shortest digits that read back to the same value, then writes them
//   in fixed notation unless the decimal exponent of the first digit is >= 17 for double (>= 9 for
//   float), or <= -5; then it writes d.dddE+XX with at least two exponent digits. The upper bound is the
//   larger of the digit count and the round-trip precision (17 digits for double, 9 for float), so 1e16
//   prints as 10000000000000000 but 1e17 as 1E+17, and 0.0001 as 0.0001 but 0.00001 as 1E-05.
// - Custom formats ("{0:0}") first round to 15 significant digits for double (7 for float), then round
//   those decimal digits half away from zero, so 2.5 -> 3 and 0.4999999999999999 (15 digits: 0.5) -> 1.
// - Negative zero, and a negative value that rounds to zero, keep their sign: "-0".
// - Invariant culture: '.' as decimal point, "NaN", "Infinity", "-Infinity".
constexpr int DoubleRoundTripDigits = 17;
constexpr int FloatRoundTripDigits = 9;
constexpr int DoubleCustomDigits = 15;
constexpr int FloatCustomDigits = 7;

[[noreturn]] void Fail(std::string_view pattern, const std::string& what) {
    throw std::invalid_argument("Format: " + what + " in the pattern \"" + std::string(pattern) + "\"");
}

// A finite, non-zero magnitude as significant digits d1 d2 ... dk times 10^(Exponent - k + 1).
struct DecimalDigits {
    std::string Digits;
    int Exponent = 0;
};

// significantDigits 0 asks for the shortest round-trip digits; otherwise correctly rounded ones.
template <typename T> DecimalDigits ToDecimalDigits(T magnitude, int significantDigits) {
    const std::string written = ScientificText(magnitude, significantDigits - 1);
    // The text is d[.ddd]e±XX.
    const std::string_view text(written);
    const std::size_t e = text.find('e');
    DecimalDigits result;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            result.Digits.push_back(c);
        }
    }
    const std::string_view exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    std::from_chars(exponent.data() + 1, exponent.data() + exponent.size(), result.Exponent);
    if (negative) {
        result.Exponent = -result.Exponent;
    }
    while (result.Digits.size() > 1 && result.Digits.back() == '0') {
        result.Digits.pop_back();
    }
    return result;
}

// Text for NaN and infinities, or an empty string for finite values.
template <typename T> std::string NonFinite(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    return {};
}

template <typename T> std::string General(T value, int roundTripDigits) {
    if (std::string special = NonFinite(value); !special.empty()) {
        return special;
    }
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) {
        return out + "0";
    }
    const DecimalDigits decimal = ToDecimalDigits(std::abs(value), 0);
    const std::string& digits = decimal.Digits;
    const int count = static_cast<int>(digits.size());
    const int integerDigits = decimal.Exponent + 1; // digits before the decimal point
    if (integerDigits > std::max(count, roundTripDigits) || integerDigits < -3) {
        out += digits.front();
        if (count > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out += decimal.Exponent < 0 ? "E-" : "E+";
        const std::string exponent = std::to_string(std::abs(decimal.Exponent));
        if (exponent.size() < 2) {
            out.push_back('0');
        }
        return out + exponent;
    }
    if (integerDigits <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integerDigits), '0');
        return out + digits;
    }
    if (integerDigits >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(integerDigits - count), '0');
        return out;
    }
    out.append(digits, 0, static_cast<std::size_t>(integerDigits));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(integerDigits));
    return out;
}

template <typename T> std::string RoundedToInteger(T value, int customDigits) {
    if (std::string special = NonFinite(value); !special.empty()) {
        return special;
    }
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) {
        return out + "0";
    }
    const DecimalDigits decimal = ToDecimalDigits(std::abs(value), customDigits);
    const std::string& digits = decimal.Digits;
    const int integerDigits = decimal.Exponent + 1;
    if (integerDigits < 0) {
        return out + "0"; // below 0.1: rounds to zero
    }
    const auto kept = static_cast<std::size_t>(integerDigits);
    if (kept >= digits.size()) {
        out += digits;
        out.append(kept - digits.size(), '0');
        return out;
    }
    std::string integer = digits.substr(0, kept);
    if (digits[kept] >= '5') {
        std::size_t i = integer.size();
        while (i > 0 && integer[i - 1] == '9') {
            integer[--i] = '0';
        }
        if (i == 0) {
            integer.insert(integer.begin(), '1');
        } else {
            ++integer[i - 1];
        }
    }
    return out + (integer.empty() ? "0" : integer);
}

std::string FormatOne(const FormatArgument& argument, std::string_view format, std::string_view pattern,
                      std::size_t index) {
    const auto unsupported = [&](const char* type) {
        Fail(pattern, "the format \"" + std::string(format) + "\" of argument " + std::to_string(index) +
                          " is not supported for " + type);
    };
    if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
        if (format.empty() || format == "0") {
            return std::to_string(*integer);
        }
        unsupported("an integer");
    } else if (const auto* single = std::get_if<float>(&argument)) {
        if (format.empty()) {
            return General(*single, FloatRoundTripDigits);
        }
        if (format == "0") {
            return RoundedToInteger(*single, FloatCustomDigits);
        }
        unsupported("a float");
    } else if (const auto* number = std::get_if<double>(&argument)) {
        if (format.empty()) {
            return General(*number, DoubleRoundTripDigits);
        }
        if (format == "0") {
            return RoundedToInteger(*number, DoubleCustomDigits);
        }
        unsupported("a double");
    } else if (const auto* text = std::get_if<std::string_view>(&argument)) {
        // .NET would ignore a format on text; here it is a mistake worth hearing about.
        if (format.empty()) {
            return std::string(*text);
        }
        unsupported("text");
    } else {
        const auto& span = std::get<TimeSpan>(argument);
        if (format.empty()) {
            return span.ToString();
        }
        if (format == "hh\\:mm\\:ss") {
            return span.ToHhMmSs();
        }
        unsupported("a TimeSpan");
    }
    return {}; // not reached: every unsupported branch throws
}

} // namespace

std::string FormatArguments(std::string_view pattern, std::span<const FormatArgument> arguments) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            Fail(pattern, "a lone '}' at position " + std::to_string(i) + " (write \"}}\" for a brace)");
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        const std::size_t open = i++;
        std::size_t index = 0;
        const std::size_t digitsStart = i;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            // .NET's own limit on an index; it also keeps the arithmetic from overflowing.
            if (i - digitsStart >= 6) {
                Fail(pattern, "an argument index too large at position " + std::to_string(digitsStart));
            }
            index = index * 10 + static_cast<std::size_t>(pattern[i] - '0');
            ++i;
        }
        if (i == digitsStart) {
            Fail(pattern, "no argument index after the '{' at position " + std::to_string(open));
        }
        std::string_view format;
        if (i < pattern.size() && pattern[i] == ':') {
            const std::size_t formatStart = ++i;
            while (i < pattern.size() && pattern[i] != '}' && pattern[i] != '{') {
                ++i;
            }
            format = pattern.substr(formatStart, i - formatStart);
        }
        if (i >= pattern.size()) {
            Fail(pattern, "the '{' at position " + std::to_string(open) + " is not closed");
        }
        if (pattern[i] != '}') {
            Fail(pattern, "an unexpected '" + std::string(1, pattern[i]) + "' at position " +
                              std::to_string(i) + " in the item opened at " + std::to_string(open));
        }
        ++i;
        if (index >= arguments.size()) {
            Fail(pattern, "the argument index " + std::to_string(index) + " with only " +
                              std::to_string(arguments.size()) + " argument(s)");
        }
        out += FormatOne(arguments[index], format, pattern, index);
    }
    return out;
}

} // namespace engine
