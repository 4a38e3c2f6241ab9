/*
 * Turns a shape, a rectangle and a fill amount into a flat list of coloured triangles. Build has
 * one shape function push whole triangles into a Builder, mostly as fans laid out in a unit square
 * and stretched onto the rectangle. It then emits them unchanged when the fill is full, or clips
 * each against the regions from FillRegions, so the shapes need no fill code of their own.
 * Triangles come out in the order they were pushed, which lets the skull's dark features follow
 * the bone they lie on.
 */
#include "engine/ui/ImageMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
constexpr int CircleSegments = 48;
constexpr int CornerSegments = 8;

// A triangle of one colour, before fill clipping.
struct Triangle {
    Vector2 a, b, c;
    Color color;
};

// Shapes are drawn in a unit square and then stretched onto the rectangle.
class Builder {
public:
    Builder(Rect rect, Color color) : rect(rect), color(color) {}

    // Unit (0, 0) is the rectangle's bottom-left corner and (1, 1) its top-right; the axes scale
    // separately, so a circle becomes an ellipse in an oblong rectangle.
    Vector2 Map(Vector2 unit) const { return {rect.x + unit.x * rect.width, rect.y + unit.y * rect.height}; }

    // A polygon every point of which is visible from `centre`, in rectangle coordinates.
    void Fan(Vector2 centre, const std::vector<Vector2>& outline, Color c) {
        // Each outline edge forms a triangle with the centre, and the modulo joins the last point
        // to the first, so callers must not repeat the starting point to close the shape.
        for (std::size_t i = 0; i < outline.size(); ++i) {
            out.push_back({centre, outline[i], outline[(i + 1) % outline.size()], c});
        }
    }
    void UnitFan(Vector2 centre, const std::vector<Vector2>& outline, Color c) {
        std::vector<Vector2> mapped;
        mapped.reserve(outline.size());
        for (Vector2 p : outline) {
            mapped.push_back(Map(p));
        }
        Fan(Map(centre), mapped, c);
    }
    void UnitQuad(Vector2 min, Vector2 max, Color c) {
        UnitFan((min + max) * 0.5f, {min, {max.x, min.y}, max, {min.x, max.y}}, c);
    }
    void UnitEllipse(Vector2 centre, Vector2 radius, Color c) {
        std::vector<Vector2> outline;
        for (int i = 0; i < CircleSegments; ++i) {
            // The points are 7.5 degrees apart and stop one step short of the full turn, leaving
            // Fan to close the gap.
            const float t = 2 * Pi * static_cast<float>(i) / CircleSegments;
            outline.push_back({centre.x + radius.x * std::cos(t), centre.y + radius.y * std::sin(t)});
        }
        UnitFan(centre, outline, c);
    }

    std::vector<Triangle> out;
    Rect rect;
    Color color;
};

// Built in rectangle coordinates instead of the unit square, so the corners stay circular when the
// rectangle is not square.
void RoundedRect(Builder& b, float radius) {
    const Rect& r = b.rect;
    // Half the shorter side is the limit: a radius of 50 in a 200 x 40 rectangle becomes 20, and
    // the ends turn into half circles.
    radius = std::min({radius, r.width / 2, r.height / 2});
    if (radius <= 0) {
        b.UnitQuad({0, 0}, {1, 1}, b.color);
        return;
    }
    // The arc centres run counter-clockwise from the bottom right; this order must match the
    // angles in the loop below, or the outline would cross itself.
    const Vector2 corners[4] = {{r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius},
                                {r.x + radius, r.y + radius}};
    std::vector<Vector2> outline;
    for (int corner = 0; corner < 4; ++corner) {
        // Bottom-right starts at -90 degrees, each further corner a quarter turn on.
        for (int i = 0; i <= CornerSegments; ++i) {
            // Corner 1, the top right, runs from 0 to 90 degrees. Both ends of an arc are
            // included, so the straight sides arise from joining one arc's last point to the next
            // one's first.
            const float t =
                (static_cast<float>(corner) - 1 + static_cast<float>(i) / CornerSegments) * Pi / 2;
            outline.push_back(
                {corners[corner].x + radius * std::cos(t), corners[corner].y + radius * std::sin(t)});
        }
    }
    b.Fan(r.Center(), outline, b.color);
}

void Star(Builder& b) {
    const float cos18 = std::cos(Pi / 10);
    const float cos36 = std::cos(Pi / 5);
    // The star is 2 * outer * cos18 wide and outer * (1 + cos36) high, and the tighter side sets
    // the radius: min(0.526, 0.553) = 0.526. It then spans the full width and about 0.95 of the
    // height, and the centre's y splits the remainder evenly above and below.
    const float outer = std::min(0.5f / cos18, 1 / (1 + cos36));
    const float inner = outer * 0.382f;
    const Vector2 centre{0.5f, (1 - outer * (1 + cos36)) / 2 + outer * cos36};
    std::vector<Vector2> outline;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top point and goes clockwise in steps of 36 degrees, with even steps on
        // the outer radius and odd ones on the inner.
        const float t = Pi / 2 - static_cast<float>(i) * Pi / 5;
        const float radius = i % 2 == 0 ? outer : inner;
        outline.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    b.UnitFan(centre, outline, b.color);
}

void Heart(Builder& b) {
    // The classic heart curve spans x -16..16 and y -17..12; every point of it is visible from (0, -2).
    auto unit = [](float x, float y) { return Vector2{(x + 16) / 32, (y + 17) / 29}; };
    std::vector<Vector2> outline;
    for (int i = 0; i < CircleSegments; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / CircleSegments;
        const float s = std::sin(t);
        // At t = 0 the curve is at (0, 5), the notch between the lobes, which maps to (0.5, 0.76);
        // at half a turn it is at (0, -17), the bottom tip, which maps to (0.5, 0).
        outline.push_back(unit(16 * s * s * s, 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) -
                                                   std::cos(4 * t)));
    }
    b.UnitFan(unit(0, -2), outline, b.color);
}

void Cross(Builder& b) {
    constexpr float lo = 0.33f;
    constexpr float hi = 0.67f;
    // Three pieces that do not overlap, so a translucent cross has no darker middle.
    b.UnitQuad({lo, 0}, {hi, 1}, b.color);
    b.UnitQuad({0, lo}, {lo, hi}, b.color);
    b.UnitQuad({hi, lo}, {1, hi}, b.color);
}

void Exclamation(Builder& b) {
    b.UnitFan({0.5f, 0.66f}, {{0.42f, 0.32f}, {0.58f, 0.32f}, {0.64f, 1}, {0.36f, 1}}, b.color);
    b.UnitEllipse({0.5f, 0.11f}, {0.1f, 0.1f}, b.color);
}

void ArrowPointer(Builder& b) {
    // The head ends at y = 0.45, exactly where the shaft starts, so the two meet without
    // overlapping and a translucent arrow keeps an even shade.
    b.UnitFan({0.5f, 0.3f}, {{0.5f, 0}, {0.95f, 0.45f}, {0.05f, 0.45f}}, b.color);
    b.UnitQuad({0.32f, 0.45f}, {0.68f, 1}, b.color);
}

void Skull(Builder& b) {
    // Cranium and jaw as one outline (visible from the middle), then the features in a dark shade.
    std::vector<Vector2> outline;
    const Vector2 centre{0.5f, 0.58f};
    for (int i = 0; i <= 24; ++i) {
        // Goes counter-clockwise from -30 to 210 degrees in steps of 10, ending at the lower left.
        // The jaw points carry on from there, down the left side and up the right, and Fan closes
        // the outline back to the start.
        const float t = (-30 + 240 * static_cast<float>(i) / 24) * Pi / 180;
        outline.push_back({centre.x + 0.45f * std::cos(t), centre.y + 0.42f * std::sin(t)});
    }
    for (Vector2 p : {Vector2{0.27f, 0.25f}, Vector2{0.27f, 0}, Vector2{0.73f, 0}, Vector2{0.73f, 0.25f}}) {
        outline.push_back(p);
    }
    b.UnitFan({0.5f, 0.5f}, outline, b.color);
    // Only the colour is darkened; the alpha is kept, so the features fade together with the bone.
    const Color dark{b.color.r * 0.25f, b.color.g * 0.25f, b.color.b * 0.25f, b.color.a};
    b.UnitEllipse({0.32f, 0.56f}, {0.12f, 0.13f}, dark);
    b.UnitEllipse({0.68f, 0.56f}, {0.12f, 0.13f}, dark);
    b.UnitFan({0.5f, 0.36f}, {{0.5f, 0.43f}, {0.44f, 0.31f}, {0.56f, 0.31f}}, dark);
    b.UnitQuad({0.42f, 0}, {0.45f, 0.14f}, dark);
    b.UnitQuad({0.55f, 0}, {0.58f, 0.14f}, dark);
}

// Keeps the part of a convex polygon where `side(p) >= 0` (side is linear in p).
template <class F> std::vector<Vector2> Clip(const std::vector<Vector2>& polygon, F&& side) {
    std::vector<Vector2> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 p = polygon[i];
        const Vector2 q = polygon[(i + 1) % polygon.size()];
        const float sp = side(p);
        const float sq = side(q);
        if (sp >= 0) {
            out.push_back(p);
        }
        // The edge crosses the line, so the crossing point is added: with sides 3 and -1 it lies 3
        // / 4 of the way from p to q. The signs differ, so the divisor cannot be zero. A corner
        // exactly on the line can appear twice, which only adds a triangle without area.
        if ((sp >= 0) != (sq >= 0)) {
            out.push_back(p + (q - p) * (sp / (sp - sq)));
        }
    }
    return out;
}

// The half-plane cuts whose intersection is one region of the fill.
struct Cut {
    Vector2 origin;
    Vector2 normal; // keeps points p with dot(p - origin, normal) >= 0
};

std::vector<std::vector<Cut>> FillRegions(Rect rect, FillMethod method, float fill) {
    switch (method) {
    case FillMethod::Horizontal:
        // The normal points left, so points up to the fill line are kept: with x = 100, width 200
        // and fill 0.25, those with x <= 150. The origin's y does not matter for a vertical line.
        return {{{{rect.x + fill * rect.width, 0}, {-1, 0}}}};
    case FillMethod::Vertical:
        return {{{{0, rect.y + fill * rect.height}, {0, -1}}}};
    case FillMethod::Radial:
        break;
    }
    // Clockwise from twelve o'clock, in sectors of at most a quarter turn so each is convex.
    const Vector2 c = rect.Center();
    auto direction = [](float turn) { return Vector2{std::sin(turn * 2 * Pi), std::cos(turn * 2 * Pi)}; };
    std::vector<std::vector<Cut>> regions;
    // A fill of 0.6 gives the sectors 0 to 0.25, 0.25 to 0.5 and 0.5 to 0.6. One pair of cuts
    // could not describe a sector wider than half a turn, since half-planes intersect in a convex
    // region.
    for (float from = 0; from < fill; from += 0.25f) {
        const float to = std::min(from + 0.25f, fill);
        // For the first full quarter a is (0, 1) and b is (1, 0); the cuts then keep x >= 0 and y
        // >= 0 relative to the centre, the top-right quarter.
        const Vector2 a = direction(from);
        const Vector2 b = direction(to);
        // Clockwise of a: cross(a, v) <= 0; not yet past b: cross(b, v) >= 0.
        regions.push_back({{c, {a.y, -a.x}}, {c, {-b.y, b.x}}});
    }
    return regions;
}
} // namespace

std::vector<UiVertex> ImageMesh::Build(ImageShape shape, Rect rect, float cornerRadius, FillMethod method,
                                       float fill, Color color) {
    std::vector<UiVertex> vertices;
    // The negated tests also turn away NaN, so an unusable size or fill gives an empty mesh.
    if (!(rect.width > 0) || !(rect.height > 0) || !(fill > 0)) {
        return vertices;
    }
    Builder b(rect, color);
    switch (shape) {
    case ImageShape::Rect:
        b.UnitQuad({0, 0}, {1, 1}, color);
        break;
    case ImageShape::RoundedRect:
        RoundedRect(b, cornerRadius);
        break;
    case ImageShape::Circle:
        b.UnitEllipse({0.5f, 0.5f}, {0.5f, 0.5f}, color);
        break;
    case ImageShape::Star:
        Star(b);
        break;
    case ImageShape::Heart:
        Heart(b);
        break;
    case ImageShape::Cross:
        Cross(b);
        break;
    case ImageShape::Exclamation:
        Exclamation(b);
        break;
    case ImageShape::ArrowPointer:
        ArrowPointer(b);
        break;
    case ImageShape::Skull:
        Skull(b);
        break;
    }
    // Splits a convex polygon into triangles around its first corner: four corners give two
    // triangles, and fewer than three give none, so a piece clipped away entirely adds nothing.
    auto emit = [&](const std::vector<Vector2>& polygon, Color c) {
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
            vertices.push_back({polygon[0], c});
            vertices.push_back({polygon[i], c});
            vertices.push_back({polygon[i + 1], c});
        }
    };
    if (fill >= 1) {
        for (const Triangle& t : b.out) {
            emit({t.a, t.b, t.c}, t.color);
        }
        return vertices;
    }
    const auto regions = FillRegions(rect, method, fill);
    // Each region starts again from the whole triangle, while the cuts within a region narrow the
    // same polygon in turn. Regions share only their borders, so a translucent fill is not drawn
    // twice anywhere.
    for (const Triangle& t : b.out) {
        for (const auto& cuts : regions) {
            std::vector<Vector2> polygon{t.a, t.b, t.c};
            for (const Cut& cut : cuts) {
                polygon = Clip(polygon, [&](Vector2 p) {
                    const Vector2 d = p - cut.origin;
                    return d.x * cut.normal.x + d.y * cut.normal.y;
                });
            }
            emit(polygon, t.color);
        }
    }
    return vertices;
}

} // namespace engine
