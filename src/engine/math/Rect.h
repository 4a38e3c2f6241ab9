#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// An axis-aligned rectangle: x, y is its bottom-left corner (y up), width and height are not negative.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vector2 Size() const { return {width, height}; }
    // Edges included, so a point on the shared edge of two neighbours hits both.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }

    // Whether the two share some area; rectangles that only touch along an edge do not.
    constexpr bool Overlaps(Rect other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
    // Whether `inner` lies wholly within, edges included.
    constexpr bool Contains(Rect inner) const {
        return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
               inner.y + inner.height <= y + height;
    }

    friend constexpr bool operator==(Rect a, Rect b) = default;
};

} // namespace engine
