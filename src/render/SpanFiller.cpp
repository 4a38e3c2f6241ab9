#include "render/SpanFiller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

// The first pixel centre at or right of an edge p..q (p above q, whole-pixel corners) on row after
// row from `row` down. Twice the crossing less one half is A / B with integers A and B = 2 (q.y - p.y):
// the first centre is ceil(A / B), kept as a quotient and remainder that each row moves by a
// constant, so no row divides.
class EdgeStepper {
public:
    EdgeStepper(SDL_FPoint p, SDL_FPoint q, int row) {
        const auto px = static_cast<std::int64_t>(p.x), py = static_cast<std::int64_t>(p.y);
        const auto qx = static_cast<std::int64_t>(q.x), qy = static_cast<std::int64_t>(q.y);
        divisor = 2 * (qy - py);
        if (divisor <= 0) {
            return; // no row has its centre between the corners
        }
        const std::int64_t y = row;
        const std::int64_t a = px * (2 * qy - 2 * y - 1) + qx * (2 * y + 1 - 2 * py) - (qy - py);
        quotient = CeilDivide(a, divisor);
        remainder = quotient * divisor - a;
        const std::int64_t step = 2 * (qx - px);
        stepQuotient = FloorDivide(step, divisor);
        stepRemainder = step - stepQuotient * divisor;
    }

    int First() const {
        return static_cast<int>(std::clamp<std::int64_t>(quotient, std::numeric_limits<int>::min() / 2,
                                                         std::numeric_limits<int>::max() / 2));
    }
    void Step() {
        quotient += stepQuotient;
        remainder -= stepRemainder;
        if (remainder < 0) {
            ++quotient;
            remainder += divisor;
        }
    }

private:
    static std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
        const std::int64_t q = a / b;
        return (a % b != 0 && a < 0) ? q - 1 : q;
    }
    static std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return -FloorDivide(-a, b); }

    std::int64_t divisor = 1;
    std::int64_t quotient = 0;
    std::int64_t remainder = 0; // quotient * divisor - A, in 0 .. divisor - 1
    std::int64_t stepQuotient = 0;
    std::int64_t stepRemainder = 0;
};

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
    const Uint32 argb = (Uint32{color.a} << 24) | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    auto fillRow = [&](int y, int left, int right) {
        if (left >= right) {
            return;
        }
        Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch);
        if (color.a == 255) {
            std::fill(row + left, row + right, argb);
            return;
        }
        for (int x = left; x < right; ++x) {
            row[x] = Blend(row[x], argb);
        }
    };
    const int low = bounds.x;
    const int high = bounds.x + bounds.w;
    // Setting up the steppers costs a few divisions: a triangle of a few rows is cheaper without.
    constexpr int StepFrom = 4;
    constexpr float Exact = 1 << 20;
    if (bottom - top >= StepFrom && std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y),
                                              std::abs(c.x), std::abs(c.y)}) <= Exact) {
        // Whole-pixel corners of this size make every crossing a ratio of exact integers: step each
        // edge's first centre from row to row without dividing, to the same pixels as below.
        EdgeStepper across(a, c, top);
        EdgeStepper side = top < static_cast<int>(b.y) ? EdgeStepper(a, b, top) : EdgeStepper(b, c, top);
        const int sideSwitch = static_cast<int>(b.y);
        for (int y = top; y < bottom; ++y) {
            if (y == sideSwitch && y != top) {
                side = EdgeStepper(b, c, y);
            }
            const int x0 = across.First();
            const int x1 = side.First();
            fillRow(y, std::clamp(std::min(x0, x1), low, high), std::clamp(std::max(x0, x1), low, high));
            across.Step();
            side.Step();
        }
        return;
    }
    // Rows between top and bottom have their centre strictly inside a.y..c.y, so no crossing below
    // divides by zero.
    for (int y = top; y < bottom; ++y) {
        const double centre = static_cast<double>(y) + 0.5;
        const double acrossAt = CrossingAt(a, c, centre);
        const double sideAt = centre < b.y ? CrossingAt(a, b, centre) : CrossingAt(b, c, centre);
        fillRow(y, FirstCentreFrom(std::min(acrossAt, sideAt), low, high),
                FirstCentreFrom(std::max(acrossAt, sideAt), low, high));
    }
}

} // namespace render
