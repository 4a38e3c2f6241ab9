#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/ImageMesh.h"

#include <vector>

namespace engine {

// A flat-coloured UI shape filling its object's rectangle, optionally only in part (a fill bar, a
// radial timer). The icon shapes are drawn to fit the rectangle, stretched with it.
class Image : public Component {
public:
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    ImageShape Shape() const { return shape; }
    void SetShape(ImageShape value) { shape = value; }
    // In canvas units; used by RoundedRect, which clamps it to half the shorter side.
    float CornerRadius() const { return cornerRadius; }
    // Throws std::invalid_argument for a negative or non-finite radius.
    void SetCornerRadius(float value);

    // 1 draws the whole shape, 0 nothing; see FillMethod for which part shows.
    float FillAmount() const { return fillAmount; }
    // Clamped into [0, 1]; throws std::invalid_argument for NaN.
    void SetFillAmount(float value);
    FillMethod GetFillMethod() const { return fillMethod; }
    void SetFillMethod(FillMethod value) { fillMethod = value; }

    // Whether a press on the image stops here (see PointerRouter). On by default.
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // The colour it is drawn with now: its colour times the tint of a Button on the same object
    // (pressed, disabled) with the alpha of the canvas groups above multiplied in.
    Color DrawColor() const;
    // Triangles in screen pixels (origin bottom-left) that draw the image as it is now, in DrawColor;
    // empty when it is not under a canvas, its rectangle is empty or nothing is filled.
    std::vector<UiVertex> BuildMesh() const;

private:
    Color color = Color::White();
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 0;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;
};

} // namespace engine
