#pragma once

#include "render/FrameRenderer.h"

namespace render {

// What a front end's frame loop draws with: the SDL renderer in a window, WebGL on a page.
class Backend {
public:
    virtual ~Backend() = default;

    // Draws the plan's lists into the screen, `width` x `height` pixels.
    virtual void Draw(const FramePlan& plan, int width, int height) = 0;
    // Draws the plan where its picture may differ from the one drawn last, `changes`. A screen that
    // does not keep its picture between frames is drawn whole.
    virtual void DrawChanged(const FramePlan& plan, const ChangedAreas&, int width, int height) {
        Draw(plan, width, height);
    }
    // Shows what Draw drew. A page shows its canvas itself once the frame's callback returns.
    virtual void Present() {}
};

} // namespace render
