#pragma once

#include "render/DrawList.h"
#include "render/TextMeasurer.h"

namespace engine {
class Scene;
class TextLabel;
} // namespace engine

namespace render {

// Draws the scene's canvases over the world: images as triangles, raw images as textured quads and
// labels as runs of text laid out (with wrapping and alignment) in their rectangles.
class UiPass {
public:
    explicit UiPass(const TextMeasurer& measurer) : measurer(measurer) {}

    // Appends every canvas of the scene, in draw order, for a target `height` pixels tall.
    void Build(const engine::Scene& scene, float height, DrawList& out) const;

private:
    void Label(const engine::TextLabel& label, float height, DrawList& out) const;
    const TextMeasurer& measurer;
};

} // namespace render
