#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Strict UTF-8, as every file we write must read back: no overlong forms, no surrogates, nothing
// past U+10FFFF.
class Utf8 {
public:
    // Length of the well-formed sequence starting at text[i] (1 for ASCII), or 0 when it is malformed.
    static std::size_t SequenceLength(std::string_view text, std::size_t i);
    static bool IsValid(std::string_view text);
};

} // namespace engine
