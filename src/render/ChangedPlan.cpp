#include "render/ChangedPlan.h"

namespace render {

namespace {
// The changed rectangles are redrawn on their own while they cover less than one part in this many
// of the screen.
constexpr long long WholeAbove = 4;
} // namespace

bool ChangedPlan::Make(const FramePlan& plan, const ChangedAreas& changes, const TextMeasurer& measurer,
                       int width, int height) {
    rectangles.clear();
    if (changes.Everything()) {
        return false;
    }
    for (const DrawCommand& command : plan.screen.Commands()) {
        // A clear sets pixels; redrawn as a fill it would blend over what is there.
        if (command.kind == DrawCommand::Kind::Clear && command.color.a < 1) {
            return false;
        }
    }
    changed.textureViews.clear();
    changed.screen.Reset();
    if (changes.Nothing()) {
        return true;
    }
    const PixelBox screen{0, 0, width, height};
    rectangles = changes.Rectangles(screen);
    KeepWhole(plan.screen, measurer, screen, rectangles);
    // Sorting the picture's commands into rectangles costs a pass over all of them: past a share
    // of the screen, drawing it whole is cheaper.
    long long area = 0;
    for (const PixelBox& rectangle : rectangles) {
        area += rectangle.Area();
    }
    if (area * WholeAbove > screen.Area()) {
        rectangles.clear();
        return false;
    }
    changed.textureViews = plan.textureViews;
    ListWithin(plan.screen, rectangles, measurer, screen, parts, changed.screen);
    return true;
}

} // namespace render
