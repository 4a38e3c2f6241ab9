#pragma once

#include "render/ChangedAreas.h"
#include "render/FrameRenderer.h"

#include <vector>

namespace render {

// The part of a frame's plan that redraws only where its picture may differ from the one drawn
// before it, for a screen that keeps its picture between frames.
class ChangedPlan {
public:
    // False when the plan is better drawn whole: everything changed, a clear is not opaque, or the
    // rectangles cover too much of the screen. True with no rectangles when nothing changed.
    bool Make(const FramePlan& plan, const ChangedAreas& changes, const TextMeasurer& measurer, int width,
              int height);
    const FramePlan& Plan() const { return changed; }
    const std::vector<PixelBox>& Rectangles() const { return rectangles; }

private:
    FramePlan changed;
    std::vector<PixelBox> rectangles;
    std::vector<DrawList> parts;
};

} // namespace render
