/*
 * Decodes, measures, validates and encodes UTF-8. Decode holds all the rules of well-formedness;
 * SequenceLength reduces its answer to a byte count, and FindInvalid steps through a text by those
 * counts, with a shortcut for ASCII runs. Append goes the other way, from code point to bytes.
 */
#include "engine/base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace engine {

std::optional<char32_t> Utf8::Decode(std::string_view text, std::size_t i, std::size_t& length) {
    if (i >= text.size()) {
        return std::nullopt;
    }
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // The bounds of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
    std::size_t count = 0;
    char32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF are continuation bytes, so
    // none of them is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    // The length test comes first so that byte(1) is not read past the end of the text.
    if (text.size() - i < count || byte(1) < low || byte(1) > high) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if ((byte(k) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(k) & 0x3Fu);
    }
    length = count;
    return value;
}

std::size_t Utf8::SequenceLength(std::string_view text, std::size_t i) {
    std::size_t length = 0;
    return Decode(text, i, length) ? length : 0;
}

std::optional<std::size_t> Utf8::FindInvalid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Most of what we check is ASCII (names, keys): skip eight such bytes at a time.
        if (text.size() - i >= 8) {
            std::uint64_t word;
            // memcpy allows any alignment, and byte order does not matter because the mask is the
            // same for all eight bytes.
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080'8080'8080'8080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::nullopt;
}

// The thresholds are the first code points that need one more byte. For example, 0xE9 takes the
// second branch and becomes C3 A9.
void Utf8::Append(std::string& out, char32_t c) {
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

} // namespace engine
