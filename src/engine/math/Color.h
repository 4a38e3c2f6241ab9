/*
 * Holds a four-channel float colour and converts it from bytes or hex text. Hex text is gathered
 * into bytes and handed to FromBytes, so both routes give identical channel values. Channels are
 * not clamped anywhere here, which leaves callers to keep them in range.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view text) {
        if (text.size() != 7 && text.size() != 9) {
            return std::nullopt;
        }
        if (text[0] != '#') {
            return std::nullopt;
        }
        auto nibble = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // Alpha starts at 255, so the six-digit form comes out opaque.
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        // Digit pair i starts at 1 + 2 * i: length 7 gives three pairs, length 9 four. Both
        // lengths are odd, so the low digit exists whenever the high one does.
        for (std::size_t i = 0; i + 2 < text.size() + 1 && 1 + 2 * i < text.size(); ++i) {
            const int hi = nibble(text[1 + 2 * i]);
            const int lo = nibble(text[2 + 2 * i]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            // In "#FF8000" the second pair gives 8 * 16 + 0 = 128.
            bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // t is not clamped: from 0.2 to 0.6 with t = 1.5 gives 0.8.
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    friend constexpr bool operator==(Color x, Color y) = default;
};

} // namespace engine
