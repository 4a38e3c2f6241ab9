/*
 * Converts between window pixels and canvas units, and decides which canvases and objects are
 * drawn and in what order. ScaleFactor works the scale out on each call from the mode, pixel size,
 * reference and match; Size and both conversions go through it, so a changed setting shows at once
 * with nothing to refresh. The setters refuse values that would make that arithmetic divide by
 * zero or take the logarithm of a number that is not positive. Enabled canvases split the object
 * tree into separately drawn parts.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// A disabled canvas is no root, so Collect goes on through it and its objects are drawn by the
// enabled canvas above.
bool IsCanvasRoot(const GameObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsEnabled();
}

void Collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = object.ChildAt(i);
        // Skipping a child drops its whole subtree, so each child's own active flag is enough
        // here; the root is tested against its ancestors in ObjectsInDrawOrder.
        if (child.ActiveSelf() && !child.IsDestroyRequested() && !IsCanvasRoot(child)) {
            Collect(child, out);
        }
    }
}
} // namespace

Canvas* Canvas::Of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->ParentObject()) {
        if (Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsEnabled()) {
            return canvas;
        }
    }
    return nullptr;
}

std::vector<Canvas*> Canvas::InDrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases = scene.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* c) { return !c->IsEnabled(); });
    // The sort has to be stable, or canvases of equal sort order could swap places between calls.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    return canvases;
}

void Canvas::ResizeAll(const Scene& scene, int width, int height) {
    // Inactive canvases are sized too, so one activated later already matches the window.
    for (Canvas* canvas : scene.FindObjectsOfType<Canvas>(true)) {
        canvas->SetPixelSize(width, height);
    }
}

void Canvas::SetPixelSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("canvas \"" + GetGameObject().Name() + "\": pixel size " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    " is not positive");
    }
    pixelWidth = width;
    pixelHeight = height;
}

Rect Canvas::PixelRect() const {
    return {0, 0, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
}

Vector2 Canvas::ActiveReferenceResolution() const {
    return IsPortrait() && portraitReferenceResolution ? *portraitReferenceResolution : referenceResolution;
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        return scaleFactor;
    }
    const Vector2 reference = ActiveReferenceResolution();
    // The smaller ratio wins: a 1920 x 1080 window against a 1080 x 1920 reference gives min(1.78,
    // 0.56) = 0.5625, and Size is then about 3413 x 1920, which holds the whole reference.
    if (scaleMode == CanvasScaleMode::ScaleToFit) {
        return std::min(static_cast<float>(pixelWidth) / reference.x,
                        static_cast<float>(pixelHeight) / reference.y);
    }
    // Blending logarithms treats doubling and halving as equal and opposite: with ratios 2 and 0.5
    // and a match of 0.5, the logs 1 and -1 cancel to a scale of 1, where a plain average would
    // give 1.25.
    const float logWidth = std::log2(static_cast<float>(pixelWidth) / reference.x);
    const float logHeight = std::log2(static_cast<float>(pixelHeight) / reference.y);
    return std::exp2((1 - match) * logWidth + match * logHeight);
}

Vector2 Canvas::Size() const {
    const float scale = ScaleFactor();
    return {static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale};
}

void Canvas::SetScaleFactor(float factor) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused as
    // well.
    if (!(factor > 0) || !std::isfinite(factor)) {
        throw std::invalid_argument("canvas \"" + GetGameObject().Name() + "\": scale factor " +
                                    std::to_string(factor) + " is not a positive number");
    }
    scaleFactor = factor;
}

namespace {
void CheckResolution(const GameObject& object, Vector2 resolution) {
    if (!(resolution.x > 0) || !(resolution.y > 0) || !std::isfinite(resolution.x) ||
        !std::isfinite(resolution.y)) {
        throw std::invalid_argument("canvas \"" + object.Name() + "\": reference resolution " +
                                    std::to_string(resolution.x) + " x " + std::to_string(resolution.y) +
                                    " is not positive");
    }
}
} // namespace

void Canvas::SetReferenceResolution(Vector2 resolution) {
    CheckResolution(GetGameObject(), resolution);
    referenceResolution = resolution;
}

void Canvas::SetPortraitReferenceResolution(Vector2 resolution) {
    CheckResolution(GetGameObject(), resolution);
    portraitReferenceResolution = resolution;
}

void Canvas::SetMatchWidthOrHeight(float value) {
    if (!(value >= 0 && value <= 1)) {
        throw std::invalid_argument("canvas \"" + GetGameObject().Name() + "\": match " +
                                    std::to_string(value) + " is outside 0..1");
    }
    match = value;
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    // A division is enough, with no offset, because the canvas starts at the window's own origin.
    return screen / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
    return canvas * ScaleFactor();
}

std::vector<GameObject*> Canvas::ObjectsInDrawOrder() const {
    std::vector<GameObject*> out;
    GameObject& root = GetGameObject();
    if (root.ActiveInHierarchy() && !root.IsDestroyRequested()) {
        Collect(root, out);
    }
    return out;
}

} // namespace engine
