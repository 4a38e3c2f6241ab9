#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zoo {

// Numbers as scripts and the command line write them: plain decimal digits, so that a typo such as
// "12abc", "0x10", "1e9" or " 7" is refused instead of read as some other number.

// Digits only ("0", "42"); nullopt for anything else or for a value beyond 64 bits.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text);

// An optional minus, digits and an optional fraction ("2", "0.5", "-12.25"); no exponent, no
// infinity, no leading "+" or ".".
std::optional<double> ParseDecimal(std::string_view text);

} // namespace zoo
