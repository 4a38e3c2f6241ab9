/*
 * Works out a raw image's tint and screen rectangle afresh on each call, so changes to groups or
 * layout above it show at once.
 */
#include "engine/ui/RawImage.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color RawImage::DrawColor() const {
    return color.WithAlpha(color.a * CanvasGroup::EffectiveAlpha(GetGameObject()));
}

Rect RawImage::ScreenRect() const {
    const auto placement = RectTransform::PlacementOf(GetGameObject());
    return placement ? placement->ScreenRect : Rect();
}

} // namespace engine
