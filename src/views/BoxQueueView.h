#pragma once

#include "engine/anim/Animator.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace zoo {

// The tappable box: a tap raises OnButtonClick, to which the game controller subscribes GameData::OpenBox.
class BoxQueueView : public engine::Component {
public:
    // Raised when the box is tapped.
    engine::Event<> OnButtonClick;
    // The box's tap target, set in the scene.
    engine::Ref<engine::Button> button;
    // Told by its bool "Pressed" while a finger holds the button, for the box's pressed look; optional.
    engine::Ref<engine::Animator> pressedLook;

    // Reports the click to analytics, then raises OnButtonClick. Nothing binds it: the button is wired
    // at creation to raise OnButtonClick without the report, and binding both would raise it twice.
    void BoxClicked();

    // Subscribes the button's click to raising OnButtonClick.
    void Awake() override;
    void Update() override;

private:
    engine::ScopedConnection buttonClick;
};

} // namespace zoo
