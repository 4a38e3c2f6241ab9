#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/IAnimatable.h"

#include <optional>

namespace engine {

class GameObject;

// The placement values of a rect transform for one aspect (see below).
struct RectFrame {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
};

// Where a UI object lands on the screen.
struct UiPlacement {
    Rect ScreenRect;       // screen pixels, origin bottom-left
    Vector2 PixelsPerUnit; // canvas scale factor times the local scales above: for font sizes and radii
};

// The rectangle of a UI object within its parent's rectangle, in canvas units, origin bottom-left, y up.
// It lives beside the object's Transform; of the Transform, UI layout uses only the local scale (x, y),
// applied about the pivot to the object and its subtree. The Transform's position and rotation are not
// used: move UI objects through the anchored position.
//
// The parent rectangle is that of the nearest ancestor under the same canvas; an object with a Canvas
// spans the whole canvas, and an object under a canvas without a RectTransform fills its parent's
// rectangle.
//
// Within a parent rectangle P:
//   anchor box = P.min + anchorMin * P.size .. P.min + anchorMax * P.size
//   size       = anchor box size + sizeDelta
//   pivot      = anchor box point at `pivot` + anchoredPosition
//   rect.min   = pivot - size * pivot fraction
// With both anchors at the centre the anchored position is the offset of the pivot from the parent's
// centre.
//
// Animators move UI objects through the floats "anchoredPosition.x" and "anchoredPosition.y".
//
// Layouts by aspect: an object may carry a portrait frame of its own. Under a portrait canvas it lays
// out by that frame, otherwise by the landscape one. The getters and setters read and write the frame
// in effect now, so code that moves an object moves it in the layout the player sees; an animator's
// anchored position goes to both frames, so turning the window keeps what the animation set.
class RectTransform : public Component, public IAnimatable {
public:
    Vector2 AnchorMin() const { return Current().anchorMin; }
    Vector2 AnchorMax() const { return Current().anchorMax; }
    // Fractions of the parent; throws std::invalid_argument when min exceeds max on an axis or a value
    // is not finite.
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return Current().pivot; }
    // A fraction of the object's own rectangle; throws std::invalid_argument when not finite.
    void SetPivot(Vector2 value);
    Vector2 AnchoredPosition() const { return Current().anchoredPosition; }
    void SetAnchoredPosition(Vector2 value);
    Vector2 SizeDelta() const { return Current().sizeDelta; }
    void SetSizeDelta(Vector2 value);
    // Anchors at the corners of the parent, no offset, no extra size: the object covers its parent.
    void Stretch();

    // Gives the object a portrait frame; throws std::invalid_argument as the setters do.
    void SetPortraitFrame(const RectFrame& frame);
    bool HasPortraitFrame() const { return hasPortraitFrame; }
    // The frame the object lays out by under a canvas of that aspect.
    const RectFrame& FrameFor(bool portrait) const { return frames[portrait && hasPortraitFrame ? 1 : 0]; }
    const RectFrame& LandscapeFrame() const { return frames[0]; }

    // The object's rectangle in its parent's units, before its own scale.
    Rect LocalRect() const;
    // Screen pixels, all scales applied; an empty rectangle when the object is not under a canvas.
    Rect ScreenRect() const;

    // The placement of any object below a canvas (with or without a RectTransform); nullopt when no
    // canvas is above it.
    static std::optional<UiPlacement> PlacementOf(const GameObject& object);
    // A rectangle placed in a parent rectangle by the formula above.
    static Rect Layout(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 anchoredPosition, Vector2 sizeDelta);

    bool SetAnimatedFloat(std::string_view property, float value) override;

private:
    bool InPortrait() const;
    const RectFrame& Current() const { return FrameFor(InPortrait()); }
    RectFrame& Current() { return frames[hasPortraitFrame && InPortrait() ? 1 : 0]; }

    RectFrame frames[2];
    bool hasPortraitFrame = false;
};

} // namespace engine
