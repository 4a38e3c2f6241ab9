#pragma once

#include "engine/base/TimeSpan.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

// One argument of a composite format. Integers widen to 64 bits; float stays float because its shortest
// text differs from double's; text is borrowed for the duration of the call.
using FormatArgument = std::variant<std::int64_t, float, double, std::string_view, TimeSpan>;

// .NET composite formatting for the patterns the game uses, culture-invariant:
//   {0} {1} ...   arguments by index, in any order and repeated; "{{" and "}}" are literal braces
//   {0}           integers in decimal, float and double in general format (shortest round-trip digits),
//                 text as is, a TimeSpan as [-][d.]hh:mm:ss[.fffffff]
//   {0:0}         a number rounded to an integer, half away from zero
//   {0:hh\:mm\:ss}  a TimeSpan as two-digit hours (0-23), minutes and seconds, no sign
// A malformed pattern, an index past the arguments or an unsupported format throws std::invalid_argument
// naming the pattern.
std::string FormatArguments(std::string_view pattern, std::span<const FormatArgument> arguments);

template <typename T> FormatArgument MakeFormatArgument(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                  std::is_same_v<T, unsigned char> || std::is_same_v<T, char8_t> ||
                  std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>) {
        static_assert(sizeof(T) == 0, "Format takes no bool or single character; pass an int or a string");
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
                throw std::invalid_argument("Format: the argument " + std::to_string(value) +
                                            " is too large for a 64-bit signed integer");
            }
        }
        return FormatArgument(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return FormatArgument(std::in_place_type<T>, value);
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        return FormatArgument(std::in_place_type<TimeSpan>, value);
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        // A null C string prints as nothing, as a null argument does in .NET.
        return FormatArgument(std::in_place_type<std::string_view>,
                              value != nullptr ? std::string_view(value) : std::string_view());
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return FormatArgument(std::in_place_type<std::string_view>, std::string_view(value));
    } else {
        static_assert(sizeof(T) == 0, "Format takes integers, float, double, text and TimeSpan");
    }
}

template <typename... Args> std::string Format(std::string_view pattern, const Args&... args) {
    const std::array<FormatArgument, sizeof...(Args)> arguments{MakeFormatArgument(args)...};
    return FormatArguments(pattern, arguments);
}

} // namespace engine
