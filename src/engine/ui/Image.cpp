/*
 * Checks the image's settings and turns them into triangles on request. BuildMesh looks up the
 * object's placement on screen, converts the corner radius to pixels and passes both to
 * ImageMesh::Build with the colour from DrawColor; the mesh is rebuilt on each call.
 */
#include "engine/ui/Image.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

void Image::SetCornerRadius(float value) {
    if (!(value >= 0) || !std::isfinite(value)) {
        throw std::invalid_argument("image \"" + GetGameObject().Name() +
                                    "\": corner radius must be 0 or more");
    }
    cornerRadius = value;
}

void Image::SetFillAmount(float value) {
    // NaN is refused before the clamp, whose comparisons would not bring it into range.
    if (std::isnan(value)) {
        throw std::invalid_argument("image \"" + GetGameObject().Name() + "\": fill amount is not a number");
    }
    fillAmount = std::clamp(value, 0.0f, 1.0f);
}

Color Image::DrawColor() const {
    Color c = color;
    if (const Button* button = GetComponent<Button>()) {
        const Color tint = button->Tint();
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    }
    // Alphas multiply: an image at 0.5 on a disabled button (0.6) under a group at 0.5 is drawn at
    // 0.15.
    c.a *= CanvasGroup::EffectiveAlpha(GetGameObject());
    return c;
}

std::vector<UiVertex> Image::BuildMesh() const {
    const auto placement = RectTransform::PlacementOf(GetGameObject());
    if (!placement) {
        return {};
    }
    // The radius is in canvas units; the smaller axis scale keeps corners round under a squashing scale.
    const float pixelsPerUnit = std::min(placement->PixelsPerUnit.x, placement->PixelsPerUnit.y);
    return ImageMesh::Build(shape, placement->ScreenRect, cornerRadius * pixelsPerUnit, fillMethod,
                            fillAmount, DrawColor());
}

} // namespace engine
