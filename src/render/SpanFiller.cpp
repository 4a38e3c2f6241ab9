#include "render/SpanFiller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace render {

namespace {

// The first pixel whose centre is at or after `edge`, kept within low..high (far-off corners of
// triangles that reach into the picture would not fit an int).
int FirstCentreFrom(double edge, int low, int high) {
    const double first = std::ceil(edge - 0.5);
    return first <= static_cast<double>(low)    ? low
           : first >= static_cast<double>(high) ? high
                                                : static_cast<int>(first);
}

// Where the edge p..q crosses the row whose centre is at `centre`. With whole-pixel corners the
// numerator is exact in double and only the one division rounds, which cannot move a crossing that
// lies exactly on a pixel centre: such pixels are then decided by the edge rule alone, as in SDL's
// integer filler. (Float slopes put one pixel in a few hundred triangles on the wrong side.)
double CrossingAt(SDL_FPoint p, SDL_FPoint q, double centre) {
    return (double{p.x} * (double{q.y} - centre) + double{q.x} * (centre - double{p.y})) /
           (double{q.y} - double{p.y});
}

// The blend of SDL's portable blitter for a 32-bit ARGB pixel over another (red and blue in one step,
// then green, the alpha last). The vector blitter SDL picks at run time on most machines rounds up
// to two steps per channel differently, too little to see where the two meet in one picture.
Uint32 Blend(Uint32 dst, Uint32 src) {
    const Uint32 alpha = src >> 24;
    const Uint32 redBlue =
        ((dst & 0xFF00FFu) + ((((src & 0xFF00FFu) - (dst & 0xFF00FFu)) * alpha) >> 8)) & 0xFF00FFu;
    const Uint32 green = ((dst & 0xFF00u) + ((((src & 0xFF00u) - (dst & 0xFF00u)) * alpha) >> 8)) & 0xFF00u;
    const Uint32 shown = alpha + (((dst >> 24) * (alpha ^ 0xFFu)) >> 8);
    return redBlue | green | (shown << 24);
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
    if (color.a == 0 || !std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y)) {
        return;
    }
    // Corners on whole pixels, as SDL's own filler takes them, so both draw the same shapes.
    for (SDL_FPoint* p : {&a, &b, &c}) {
        p->x = std::trunc(p->x);
        p->y = std::trunc(p->y);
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
    const int top = FirstCentreFrom(a.y, bounds.y, bounds.y + bounds.h);
    const int bottom = FirstCentreFrom(c.y, bounds.y, bounds.y + bounds.h);
    if (top >= bottom) {
        return;
    }
    // Rows between top and bottom have their centre strictly inside a.y..c.y, so no crossing below
    // divides by zero.
    const Uint32 argb = (Uint32{color.a} << 24) | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    for (int y = top; y < bottom; ++y) {
        const double centre = static_cast<double>(y) + 0.5;
        const double across = CrossingAt(a, c, centre);
        const double side = centre < b.y ? CrossingAt(a, b, centre) : CrossingAt(b, c, centre);
        const int left = FirstCentreFrom(std::min(across, side), bounds.x, bounds.x + bounds.w);
        const int right = FirstCentreFrom(std::max(across, side), bounds.x, bounds.x + bounds.w);
        if (left >= right) {
            continue;
        }
        Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch);
        if (color.a == 255) {
            std::fill(row + left, row + right, argb);
            continue;
        }
        for (int x = left; x < right; ++x) {
            row[x] = Blend(row[x], argb);
        }
    }
}

} // namespace render
