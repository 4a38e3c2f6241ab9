#pragma once

#include "engine/base/Event.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A UI control that raises OnClick when a finger presses it and is lifted over it again (see
// PointerRouter). It is found by its object's name (Popup::FindButton). Its rectangle takes touches
// even without an image; a button that is not interactable still takes them, so they do not fall
// through it, but it does not click.
class Button : public Component {
public:
    static constexpr Color PressedTint{0.75f, 0.75f, 0.75f, 1};
    static constexpr Color DisabledTint{0.7f, 0.7f, 0.7f, 0.6f};

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // Its own flag, the component enabled, and every canvas group above it interactable.
    bool IsInteractableInHierarchy() const;
    // A finger that pressed it is down and over it now.
    bool IsPressed() const { return pressingFingers > 0; }

    // What the graphics of the button's object are multiplied by: white, PressedTint while pressed,
    // DisabledTint while not interactable.
    Color Tint() const;

    // Raised in the input phase, after the press state has been cleared.
    Event<> OnClick;

private:
    friend class PointerRouter;
    bool interactable = true;
    int pressingFingers = 0;
};

} // namespace engine
