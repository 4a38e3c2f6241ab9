#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 as the stream's strings must be: no overlong forms, no surrogates, nothing above U+10FFFF.
namespace nrbf::utf8 {

// The byte index of the first invalid sequence, or nullopt when the whole text is valid.
std::optional<std::size_t> FindInvalid(std::string_view text);

// Decodes one code point at the start of text; nullopt when it is not one valid sequence.
// On success length receives its byte count.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& length);

// Appends the encoding of a code point (which must be a scalar value).
void Append(std::string& out, char32_t codePoint);

} // namespace nrbf::utf8
