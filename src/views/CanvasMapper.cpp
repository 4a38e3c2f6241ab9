/*
 * Scales a camera pixel position to the canvas's pixels, then makes it an offset from the canvas
 * centre in canvas units.
 */
#include "views/CanvasMapper.h"

#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"

namespace zoo {

engine::Vector2 CanvasMapper::WorldToCanvas(const engine::Canvas& canvas, engine::Vector3 position,
                                            const engine::Camera& camera) {
    const engine::Vector3 screen = camera.WorldToScreenPoint(position);
    const engine::Rect rect = canvas.PixelRect();
    const float kx = rect.width / static_cast<float>(camera.PixelWidth());
    const float ky = rect.height / static_cast<float>(camera.PixelHeight());
    const float cx = rect.width / 2;
    const float cy = rect.height / 2;
    const float s = canvas.ScaleFactor();
    // With a canvas 1000 pixels wide, a camera 500 wide and a scale factor of 2, screen x 400
    // gives (400 * 2 - 500) / 2 = 150.
    return {(screen.x * kx - cx) / s, (screen.y * ky - cy) / s};
}

} // namespace zoo
