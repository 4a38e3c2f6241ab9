/*
 * Converts floating-point numbers to and from text along two routes. The public functions go
 * through the Standard templates, which use to_chars and from_chars where the library has them and
 * otherwise fall back to the Portable templates. Those find the shortest digits by printing with
 * growing precision and reading back, then rearrange the scientific text into fixed notation when
 * that is no longer. Both parsing routes check the grammar first, so they accept the same
 * spellings.
 */
#include "engine/base/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// The library has floating-point to_chars and from_chars (libstdc++ 11 and later, libc++ 17 and later).
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
constexpr bool HasFloatCharConv = true;
#else
// The templates below test this with if constexpr, so the branch not taken is never instantiated
// and needs no floating-point overloads from the library.
constexpr bool HasFloatCharConv = false;
#endif

// A finite decimal number as ParseDouble documents it.
bool IsDecimal(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// Formats twice: the first call only measures, the second fills a buffer with room for the
// terminating null, which pop_back then drops.
template <typename T> std::string Printed(const char* format, int precision, T value) {
    // A whole number in fixed notation may have over 300 digits.
    const int length = std::snprintf(nullptr, 0, format, precision, static_cast<double>(value));
    std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, static_cast<double>(value));
    text.pop_back();
    return text;
}

template <typename T> T ReadBack(const std::string& text) {
    if constexpr (std::is_same_v<T, float>) {
        // Reading straight to float avoids rounding twice, first to double and then to float.
        return std::strtof(text.c_str(), nullptr);
    } else {
        return std::strtod(text.c_str(), nullptr);
    }
}

// The fewest significant digits that read back as `value` (finite), as d.ddde±XX.
template <typename T> std::string ShortestScientific(T value) {
    const int most = std::numeric_limits<T>::max_digits10;
    std::string text;
    // For example, 1.5 prints as 2e+00 with one digit, which reads back as 2, and then as 1.5e+00,
    // which matches. At max_digits10 digits, 17 for double and 9 for float, every finite value
    // reads back.
    for (int digits = 1; digits <= most; ++digits) {
        text = Printed("%.*e", digits - 1, value);
        if (ReadBack<T>(text) == value) {
            break;
        }
    }
    return text;
}

template <typename T> std::string NonFiniteText(T value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

template <typename T> std::string PortableShortest(T value) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    if (value == 0) {
        // Minus zero compares equal to zero, so only the sign bit tells them apart.
        return std::signbit(value) ? "-0" : "0";
    }
    const std::string scientific = ShortestScientific(value);
    // Take it apart: [-]d[.ddd]e±XX.
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits.push_back(scientific[i]);
        }
    }
    // The offset skips the e; atoi accepts the sign that follows it.
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int count = static_cast<int>(digits.size());
    std::string fixed = negative ? "-" : "";
    // 1500 arrives as 1.5e+03: two digits and exponent 3, so no digit falls behind the point. The
    // result is assigned, not appended, because printf writes the minus sign itself.
    if (exponent >= count - 1) {
        // A whole number: the standard writes its exact digits, not the shortest ones padded.
        fixed = Printed("%.*f", 0, value);
    } else if (exponent >= 0) {
        // 12.5 arrives as 1.25e+01: exponent 1 puts two digits before the point and leaves the 5
        // behind it.
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        fixed += '.';
        fixed += digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed += "0.";
        // 0.00125 arrives as 1.25e-03: exponent -3 gives two zeros ahead of 125.
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += digits;
    }
    // 10000 ties with 1e+04 at five characters and stays fixed; 100000 is longer than 1e+05 and
    // gives way to it.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

template <typename T> std::string PortableScientific(T value, int precision) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    return precision < 0 ? ShortestScientific(value) : Printed("%.*e", precision, value);
}

template <typename T> std::optional<T> PortableParse(std::string_view text) {
    // On their own, strtod and strtof would also take leading spaces, hexadecimal, inf and nan,
    // and ignore trailing text.
    if (!IsDecimal(text)) {
        return std::nullopt;
    }
    // The C functions need a terminating null, which a string_view does not promise.
    const std::string copy(text);
    // A successful conversion leaves errno alone, so a stale ERANGE would make a plain "0" look
    // like an underflow.
    errno = 0;
    const T value = ReadBack<T>(copy);
    // Out of range is an overflow, or an underflow to zero; a subnormal result is a value.
    if (!std::isfinite(value) || (errno == ERANGE && value == 0)) {
        return std::nullopt;
    }
    return value;
}

template <typename T> std::string StandardShortest(T value) {
    if constexpr (HasFloatCharConv) {
        char buffer[64];
        // to_chars writes no terminating null; result.ptr marks the end of the text.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    } else {
        return PortableShortest(value);
    }
}

template <typename T> std::string StandardScientific(T value, int precision) {
    if constexpr (HasFloatCharConv) {
        char buffer[128];
        const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                          std::chars_format::scientific)
                                          : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                          std::chars_format::scientific, precision);
        return std::string(buffer, result.ptr);
    } else {
        return PortableScientific(value, precision);
    }
}

template <typename T> std::optional<T> StandardParse(std::string_view text) {
    if constexpr (HasFloatCharConv) {
        if (!IsDecimal(text)) {
            return std::nullopt;
        }
        T value{};
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(text.data(), last, value);
        if (error != std::errc() || end != last || !std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    } else {
        return PortableParse<T>(text);
    }
}

} // namespace

std::string ShortestText(double value) {
    return StandardShortest(value);
}
// Widening to double first would change the answer: 0.1F gives 0.1 here, but 0.10000000149011612
// as a double.
std::string ShortestText(float value) {
    return StandardShortest(value);
}
std::string ScientificText(double value, int precision) {
    return StandardScientific(value, precision);
}
std::string ScientificText(float value, int precision) {
    return StandardScientific(value, precision);
}
std::optional<double> ParseDouble(std::string_view text) {
    return StandardParse<double>(text);
}
// The range is that of float, so "1e39" gives nullopt here while ParseDouble accepts it.
std::optional<float> ParseFloat(std::string_view text) {
    return StandardParse<float>(text);
}

namespace portable {
// Calls the portable template directly, so the fallback runs even where the library has to_chars.
std::string ShortestText(double value) {
    return PortableShortest(value);
}
std::string ShortestText(float value) {
    return PortableShortest(value);
}
std::string ScientificText(double value, int precision) {
    return PortableScientific(value, precision);
}
std::string ScientificText(float value, int precision) {
    return PortableScientific(value, precision);
}
std::optional<double> ParseDouble(std::string_view text) {
    return PortableParse<double>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
    return PortableParse<float>(text);
}
} // namespace portable

} // namespace engine
