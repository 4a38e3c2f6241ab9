#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Floating-point numbers to and from text, exactly as std::to_chars and std::from_chars do it. The
// browser build's standard library (libc++ 14) has only the integer forms of those; there the
// portable versions below, built on the C library's correctly rounded printf and strtod, stand in.

// The shortest text that reads back as the same value, in fixed or scientific notation, whichever
// is shorter (fixed on a tie): std::to_chars(first, last, value).
std::string ShortestText(double value);
std::string ShortestText(float value);
// d.ddde±XX with `precision` digits after the point, correctly rounded; a negative precision
// takes the shortest digits that read back: std::to_chars with std::chars_format::scientific.
std::string ScientificText(double value, int precision = -1);
std::string ScientificText(float value, int precision = -1);
// The whole of `text` as a finite decimal number ([-]digits[.digits][e[±]digits], or starting at
// the point): nullopt for anything else, and when the value is out of the type's range.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// The stand-ins, compiled everywhere so that they are tested against the standard library.
namespace portable {
std::string ShortestText(double value);
std::string ShortestText(float value);
std::string ScientificText(double value, int precision);
std::string ScientificText(float value, int precision);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
} // namespace portable

} // namespace engine
