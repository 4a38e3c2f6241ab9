/*
 * Decides from the button's own state and the canvas groups above whether it can click, and picks
 * its tint, disabled before pressed.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractableInHierarchy() const {
    return interactable && IsEnabled() && CanvasGroup::IsInteractable(GetGameObject());
}

Color Button::Tint() const {
    if (!IsInteractableInHierarchy()) {
        return DisabledTint;
    }
    return IsPressed() ? PressedTint : Color::White();
}

} // namespace engine
