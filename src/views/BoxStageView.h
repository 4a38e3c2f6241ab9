#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>

namespace zoo {

// The 3D gift box on the box stage follows the opened box's on-screen controls: whenever they leave
// their hidden state to show a box, the stage pops its lid and lifts the animal or can out; when they
// hide, the box closes again. The stage knows nothing of the model, only what the controls show.
class BoxStageView : public engine::Component {
public:
    // The opened box's controls, and the state they rest in while no box is shown.
    engine::Ref<engine::Animator> controls;
    std::string hiddenState = "Hidden";
    // The stage: bool "Shown".
    engine::Ref<engine::Animator> stage;

    // Keeps the stage shown whatever the controls do, while a claimed animal's picture travels home.
    void Hold(bool value) { held = value; }

    void Update() override;

private:
    bool shown = false;
    bool held = false;
};

} // namespace zoo
