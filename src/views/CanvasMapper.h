#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class Canvas;
} // namespace engine

namespace zoo {

// Maps world points onto an overlay canvas.
class CanvasMapper {
public:
    CanvasMapper() = delete;

    // The offset of the point's screen position from the centre of the canvas, in canvas units: fit for
    // an element anchored at the canvas centre. A point behind the camera is not treated specially.
    static engine::Vector2 WorldToCanvas(const engine::Canvas& canvas, engine::Vector3 position,
                                         const engine::Camera& camera);
};

} // namespace zoo
