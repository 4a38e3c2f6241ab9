#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

class RenderTexture;

// A UI rectangle showing a render texture (a camera's or a video player's picture), stretched to fill
// the object's rectangle and multiplied by a tint.
class RawImage : public Component {
public:
    // Not owned; must outlive the image or be unset first. Nothing is drawn without one.
    RenderTexture* Texture() const { return texture; }
    void SetTexture(RenderTexture* value) { texture = value; }
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    // Whether a press on the image stops here (see PointerRouter). On by default.
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // The tint with the canvas groups' alpha multiplied in: what the texture's pixels are multiplied by.
    Color DrawColor() const;
    // Where to draw, in screen pixels (origin bottom-left); empty when not under a canvas.
    Rect ScreenRect() const;

private:
    RenderTexture* texture = nullptr;
    Color color = Color::White();
    bool raycastTarget = true;
};

} // namespace engine
