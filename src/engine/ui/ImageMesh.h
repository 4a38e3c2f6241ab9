#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace engine {

enum class ImageShape {
    Rect,
    RoundedRect,
    Circle, // an ellipse touching the rectangle's sides
    Star,   // five points, one up
    Heart,
    Cross, // a plus sign
    Exclamation,
    ArrowPointer, // points down, its tip at the middle of the bottom edge
    Skull,        // eyes and nose in a darker shade of the colour
};

// Which part of a partly filled image shows.
enum class FillMethod {
    Horizontal, // from the left edge
    Vertical,   // from the bottom edge
    Radial,     // clockwise from twelve o'clock, around the centre
};

struct UiVertex {
    Vector2 Position;
    engine::Color Color;
};

// Triangulates the image shapes, so the renderer only submits triangles.
class ImageMesh {
public:
    // Triangles (three vertices each) covering `shape` fitted to `rect`, cut to `fill` (0..1) by
    // `method`. The corner radius is in the rect's units.
    static std::vector<UiVertex> Build(ImageShape shape, Rect rect, float cornerRadius, FillMethod method,
                                       float fill, Color color);
};

} // namespace engine
