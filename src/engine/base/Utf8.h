#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Strict UTF-8, as every file we write must read back: no overlong forms, no surrogates, nothing
// past U+10FFFF. The one place the project decodes or encodes it (nrbf/ may include this header).
class Utf8 {
public:
    // The code point of the well-formed sequence starting at text[i]; nullopt when it is malformed
    // or cut short. On success length receives its byte count.
    static std::optional<char32_t> Decode(std::string_view text, std::size_t i, std::size_t& length);
    // Length of the well-formed sequence starting at text[i] (1 for ASCII), or 0 when it is malformed.
    static std::size_t SequenceLength(std::string_view text, std::size_t i);
    // The byte index of the first malformed sequence, or nullopt when the whole text is valid.
    static std::optional<std::size_t> FindInvalid(std::string_view text);
    static bool IsValid(std::string_view text) { return !FindInvalid(text); }
    // Appends the encoding of a code point, which must be a scalar value.
    static void Append(std::string& out, char32_t codePoint);
};

} // namespace engine
