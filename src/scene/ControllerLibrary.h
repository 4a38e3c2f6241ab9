#pragma once

#include "engine/anim/AnimatorController.h"

#include <memory>

namespace zoo {

// The animator controllers of the scene: the state machines the views drive with the parameter
// names the game uses, and what each state does to its objects.
class ControllerLibrary {
public:
    // An animal on its slot: integer "animation", 0 alive; the last clip is the dead pose, so with 6
    // clips 5 is dead and with 9 clips 8. Animates the child "Model".
    static std::shared_ptr<const engine::AnimatorController> Animal(int clipCount);
    // The box overlay's box, counter and refill pill (on the overlay's "Content"): triggers "Open",
    // "Skip", "Claim", bools "Opening" and "Pressed" (a finger holds the box).
    static std::shared_ptr<const engine::AnimatorController> Box();
    // The gift box on the box stage: bool "Shown" pops its "GiftBox/Lid" and lifts "Lift" out.
    static std::shared_ptr<const engine::AnimatorController> BoxStage();
    // The box's on-screen controls: triggers "Open", "Skip", "Claim", bools "Opening", "Food".
    static std::shared_ptr<const engine::AnimatorController> BoxControls();
    // The box overlay: bools "Opening", "Hide", "Zoom", "NoBoxes"; its "Content" steps aside while
    // the view is in an enclosure.
    static std::shared_ptr<const engine::AnimatorController> BoxOverlay();
    // The guide's dialogue box: triggers "Start", "End", "SwitchMessage" on its "Panel".
    static std::shared_ptr<const engine::AnimatorController> DialogueBox();
    // The guide's eyes blink now and then.
    static std::shared_ptr<const engine::AnimatorController> GuideFace();
    // The top bar: bool "Show" on its "Bar".
    static std::shared_ptr<const engine::AnimatorController> TopBar();
    // Clouds drifting over the sea: bool "Show".
    static std::shared_ptr<const engine::AnimatorController> Clouds();
    // An island: bool "UnlockIsland" blows away its "LockClouds" when it has them.
    static std::shared_ptr<const engine::AnimatorController> Island(bool hasLockClouds);
};

} // namespace zoo
