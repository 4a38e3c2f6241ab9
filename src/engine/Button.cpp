/*
 * Works out whether a button can click and how it is tinted from its current state on each call;
 * disabled wins over pressed.
 */
#include "engine/Button.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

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
