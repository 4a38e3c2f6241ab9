/*
 * Places UI rectangles by walking from the canvas down to an object, laying out each rectangle
 * inside its parent's. Nothing is cached: WalkDown repeats the whole chain for each query, so a
 * changed anchor, scale or canvas size counts at once, at a cost that grows with depth. Setters
 * validate and then write the frame in effect, while queries go through WalkDown and, for screen
 * pixels, ToScreen. Scales are folded into a running origin and scale instead of into the
 * rectangles, which stay in unscaled units.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

namespace {
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

struct Walk {
    Rect local;       // the object's rectangle in its parent's units
    Vector2 origin;   // screen position of the local origin
    Vector2 scale;    // screen pixels per local unit, before the object's own scale
    Vector2 ownScale; // the object's own scale, applied about `pivot`
    Vector2 pivot;    // in the parent's units
};

// Lays the chain from the canvas down to `object` out. False when no canvas is above it.
bool WalkDown(const GameObject& object, Walk& out) {
    const Canvas* canvas = Canvas::Of(object);
    if (!canvas) {
        return false;
    }
    std::vector<const GameObject*> chain;
    // Collected from the object upwards and walked in reverse below, since a parent must be laid
    // out before its child. The canvas's own object is left out, so its local scale plays no part;
    // asked about itself, the chain is empty and the result is the whole canvas.
    for (const GameObject* o = &object; o != &canvas->GetGameObject(); o = o->ParentObject()) {
        chain.push_back(o);
    }
    const float factor = canvas->ScaleFactor();
    const Vector2 size = canvas->Size();
    const bool portrait = canvas->IsPortrait();
    Walk& w = out;
    w = Walk{Rect(0, 0, size.x, size.y), canvas->PixelRect().Min(), {factor, factor}, {1, 1}, {0, 0}};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Fold the previous object's own scale into the mapping before laying out its child.
        w.origin = w.origin + Mul(w.scale, w.pivot - Mul(w.ownScale, w.pivot));
        w.scale = Mul(w.scale, w.ownScale);
        const Rect parent = w.local;
        const GameObject& o = **it;
        if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
            const RectFrame& f = rt->FrameFor(portrait);
            w.local = RectTransform::Layout(parent, f.anchorMin, f.anchorMax, f.pivot, f.anchoredPosition,
                                            f.sizeDelta);
            w.pivot = w.local.Min() + Mul(w.local.Size(), f.pivot);
        } else {
            w.local = parent;
            w.pivot = parent.Center();
        }
        // Only recorded here. The last object's scale is thus still unapplied when the walk ends,
        // which is what LocalRect needs; ToScreen and PlacementOf apply it themselves.
        const Vector3 s = o.GetTransform().LocalScale();
        w.ownScale = {s.x, s.y};
    }
    return true;
}

Rect ToScreen(const Walk& w) {
    const Vector2 origin = w.origin + Mul(w.scale, w.pivot - Mul(w.ownScale, w.pivot));
    const Vector2 scale = Mul(w.scale, w.ownScale);
    const Vector2 a = origin + Mul(scale, w.local.Min());
    const Vector2 b = origin + Mul(scale, w.local.Max());
    // A negative scale swaps the corners, so they are put back in order. Mirrored by -1 about
    // pivot 50, the edges 0 and 100 map to 100 and 0, which still gives a minimum of 0 and a width
    // of 100.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void Check(const GameObject& object, Vector2 value, const char* what) {
    if (!Finite(value)) {
        throw std::invalid_argument("rect transform \"" + object.Name() + "\": " + what + " is not finite");
    }
}
} // namespace

bool RectTransform::InPortrait() const {
    // Without a portrait frame the aspect makes no difference, which spares the search for a
    // canvas.
    if (!hasPortraitFrame) {
        return false;
    }
    const Canvas* canvas = Canvas::Of(GetGameObject());
    return canvas && canvas->IsPortrait();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Finiteness comes first because NaN would pass the order test below. Both anchors are checked
    // before either is written, so a throw leaves the frame as it was.
    Check(GetGameObject(), min, "anchor min");
    Check(GetGameObject(), max, "anchor max");
    if (min.x > max.x || min.y > max.y) {
        throw std::invalid_argument("rect transform \"" + GetGameObject().Name() +
                                    "\": anchor min exceeds anchor max");
    }
    RectFrame& f = Current();
    f.anchorMin = min;
    f.anchorMax = max;
}

void RectTransform::SetPivot(Vector2 value) {
    Check(GetGameObject(), value, "pivot");
    Current().pivot = value;
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    Check(GetGameObject(), value, "anchored position");
    Current().anchoredPosition = value;
}

bool RectTransform::SetAnimatedFloat(std::string_view property, float value) {
    // An animation owns the value in both aspects: a window turned during or after it keeps what it set.
    const bool x = property == "anchoredPosition.x";
    if (!x && property != "anchoredPosition.y") {
        return false;
    }
    if (!std::isfinite(value)) {
        throw std::invalid_argument("rect transform \"" + GetGameObject().Name() +
                                    "\": anchored position is not finite");
    }
    // The second frame is written even when no portrait frame is set; a later SetPortraitFrame
    // overwrites it.
    for (RectFrame& f : frames) {
        (x ? f.anchoredPosition.x : f.anchoredPosition.y) = value;
    }
    return true;
}

void RectTransform::SetSizeDelta(Vector2 value) {
    Check(GetGameObject(), value, "size delta");
    Current().sizeDelta = value;
}

void RectTransform::Stretch() {
    // Changes only the frame in effect, and keeps its pivot.
    RectFrame& f = Current();
    f.anchorMin = {0, 0};
    f.anchorMax = {1, 1};
    f.anchoredPosition = {0, 0};
    f.sizeDelta = {0, 0};
}

void RectTransform::SetPortraitFrame(const RectFrame& frame) {
    Check(GetGameObject(), frame.anchorMin, "anchor min");
    Check(GetGameObject(), frame.anchorMax, "anchor max");
    Check(GetGameObject(), frame.pivot, "pivot");
    Check(GetGameObject(), frame.anchoredPosition, "anchored position");
    Check(GetGameObject(), frame.sizeDelta, "size delta");
    if (frame.anchorMin.x > frame.anchorMax.x || frame.anchorMin.y > frame.anchorMax.y) {
        throw std::invalid_argument("rect transform \"" + GetGameObject().Name() +
                                    "\": anchor min exceeds anchor max");
    }
    frames[1] = frame;
    hasPortraitFrame = true;
}

// On one axis, with a parent from 0 to 200, anchors and pivot at 0.5, position 10 and size delta
// 100, the anchor box is the point 100, the pivot lands at 110 and the rectangle runs from 60 to
// 160. With anchors 0 and 1, position 0 and size delta -20, it runs from 10 to 190.
Rect RectTransform::Layout(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 anchoredPosition, Vector2 sizeDelta) {
    const Vector2 boxMin = parent.Min() + Mul(anchorMin, parent.Size());
    const Vector2 boxMax = parent.Min() + Mul(anchorMax, parent.Size());
    const Vector2 size = boxMax - boxMin + sizeDelta;
    const Vector2 pivotAt = boxMin + Mul(boxMax - boxMin, pivot) + anchoredPosition;
    const Vector2 min = pivotAt - Mul(size, pivot);
    // A negative size (size delta smaller than the anchor box) collapses instead of turning inside out.
    return {min.x, min.y, std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
}

Rect RectTransform::LocalRect() const {
    Walk w;
    if (WalkDown(GetGameObject(), w)) {
        return w.local;
    }
    // With no canvas there is no parent size for the anchors to take a fraction of, so the
    // landscape frame's size delta alone gives the size.
    const RectFrame& f = frames[0];
    return Layout(Rect(), f.anchorMin, f.anchorMax, f.pivot, f.anchoredPosition, f.sizeDelta);
}

Rect RectTransform::ScreenRect() const {
    auto placement = PlacementOf(GetGameObject());
    return placement ? placement->ScreenRect : Rect();
}

std::optional<UiPlacement> RectTransform::PlacementOf(const GameObject& object) {
    Walk w;
    if (!WalkDown(object, w)) {
        return std::nullopt;
    }
    const Vector2 scale = Mul(w.scale, w.ownScale);
    return UiPlacement{ToScreen(w), {std::abs(scale.x), std::abs(scale.y)}};
}

} // namespace engine
