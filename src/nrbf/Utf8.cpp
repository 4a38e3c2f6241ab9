/*
 * Decodes, checks and encodes UTF-8 by hand. FindInvalid walks a text, passing over ASCII quickly
 * and handing every other sequence to DecodeOne, which holds the validity rules; Append is the
 * reverse direction. There is no state between calls.
 */
#include "nrbf/Utf8.h"

#include <cstdint>
#include <cstring>

namespace nrbf::utf8 {

// On failure length is left as it was. Example: E2 82 AC starts with value 2, becomes 0x82 and
// then 0x20AC, with length 3.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& length) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t count;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        // Continuation bytes cannot lead; C0 and C1 could only start overlong forms, and F5
        // upwards lies above U+10FFFF.
        return std::nullopt;
    }
    if (text.size() < count) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // The lead byte alone does not settle this: E0 80 80 passes the loop but yields 0, below the
    // minimum of 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    length = count;
    return value;
}

std::optional<std::size_t> FindInvalid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Type and member names are ASCII: skip eight such bytes at a time.
        if (text.size() - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // The mask tests the top bit of each byte, so the host's byte order does not matter.
            if ((word & 0x8080'8080'8080'8080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<std::uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (!DecodeOne(text.substr(i), length)) {
            return i;
        }
        i += length;
    }
    return std::nullopt;
}

// The branches only pick the length; the caller answers for c being a scalar value.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace nrbf::utf8
