#include "render/SpanFiller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace render {

namespace {

// The first pixel whose centre is at or after `edge`.
int FirstCentreFrom(float edge) {
    return static_cast<int>(std::ceil(edge - 0.5f));
}

Uint32 Blend(Uint32 dst, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    const Uint32 keep = 255 - a;
    const Uint32 dr = (dst >> 16) & 0xFFu;
    const Uint32 dg = (dst >> 8) & 0xFFu;
    const Uint32 db = dst & 0xFFu;
    const Uint32 da = dst >> 24;
    const Uint32 outR = (r * a + dr * keep + 127) / 255;
    const Uint32 outG = (g * a + dg * keep + 127) / 255;
    const Uint32 outB = (b * a + db * keep + 127) / 255;
    const Uint32 outA = a + (da * keep + 127) / 255;
    return (outA << 24) | (outR << 16) | (outG << 8) | outB;
}

} // namespace

SpanFiller::SpanFiller(SDL_Surface& surface) : surface(surface), bounds{0, 0, surface.w, surface.h} {}

void SpanFiller::SetClip(std::optional<SDL_Rect> clip) {
    const SDL_Rect whole{0, 0, surface.w, surface.h};
    if (!clip || !SDL_IntersectRect(&*clip, &whole, &bounds)) {
        bounds = clip ? SDL_Rect{0, 0, 0, 0} : whole;
    }
}

void SpanFiller::Fill(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color) {
    if (color.a == 0) {
        return;
    }
    // Top to bottom: a, b, c.
    if (b.y < a.y) {
        std::swap(a, b);
    }
    if (c.y < a.y) {
        std::swap(a, c);
    }
    if (c.y < b.y) {
        std::swap(b, c);
    }
    const int top = std::max(bounds.y, FirstCentreFrom(a.y));
    const int bottom = std::min(bounds.y + bounds.h, FirstCentreFrom(c.y));
    if (top >= bottom) {
        return;
    }
    // Rows between top and bottom have their centre strictly inside a.y..c.y, so no slope below
    // divides by zero.
    const float longSlope = (c.x - a.x) / (c.y - a.y);
    const float upperSlope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0.0f;
    const float lowerSlope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0.0f;
    const Uint32 argb = (Uint32{color.a} << 24) | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    for (int y = top; y < bottom; ++y) {
        const float centre = static_cast<float>(y) + 0.5f;
        const float across = a.x + longSlope * (centre - a.y);
        const float side =
            centre < b.y ? a.x + upperSlope * (centre - a.y) : b.x + lowerSlope * (centre - b.y);
        const int left = std::max(bounds.x, FirstCentreFrom(std::min(across, side)));
        const int right = std::min(bounds.x + bounds.w, FirstCentreFrom(std::max(across, side)));
        if (left >= right) {
            continue;
        }
        Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch);
        if (color.a == 255) {
            std::fill(row + left, row + right, argb);
            continue;
        }
        for (int x = left; x < right; ++x) {
            row[x] = Blend(row[x], color.r, color.g, color.b, color.a);
        }
    }
}

} // namespace render
