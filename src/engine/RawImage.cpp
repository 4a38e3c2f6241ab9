/*
 * Works out a raw image's final tint and screen rectangle afresh on each call, from the canvas
 * groups and the UI layout.
 */
#include "engine/RawImage.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

Color RawImage::DrawColor() const {
    return color.WithAlpha(color.a * CanvasGroup::EffectiveAlpha(GetGameObject()));
}

Rect RawImage::ScreenRect() const {
    const auto placement = RectTransform::PlacementOf(GetGameObject());
    return placement ? placement->ScreenRect : Rect();
}

} // namespace engine
