#include "scene/ControllerLibrary.h"

#include <string>
#include <vector>

namespace zoo {

using engine::AnimationClip;
using engine::AnimationKey;
using engine::AnimatorCondition;
using engine::AnimatorController;

namespace {
AnimationKey K(float time, float x, float y = 0, float z = 0) {
    return {time, {x, y, z}};
}
AnimationKey On(float time) {
    return {time, {1, 0, 0}};
}
AnimationKey Off(float time) {
    return {time, {0, 0, 0}};
}
} // namespace

std::shared_ptr<const AnimatorController> ControllerLibrary::Animal(int clipCount) {
    auto controller = std::make_shared<AnimatorController>("Animal");
    controller->AddInteger("animation");
    // The living clips differ only in how lively the figure is; the last clip lies it down.
    static const char* names[] = {"Idle", "Look", "Hop", "Eat", "Sleep", "Wave", "Spin", "Happy"};
    const int living = std::max(1, clipCount - 1);
    for (int i = 0; i < living; ++i) {
        const std::string name = i < 8 ? names[i] : "Idle" + std::to_string(i);
        const float lift = 0.03f + 0.02f * static_cast<float>(i % 3);
        controller->AddClip(
            AnimationClip(name, 1.6f, true)
                .Position("Model", {K(0, 0, 0), K(0.8f, 0, lift), K(1.6f, 0, 0)})
                .EulerAngles("Model", {K(0, 0, 0), K(0.4f, 0, 4), K(1.2f, 0, -4), K(1.6f, 0, 0)}));
        controller->AddState(name, name);
        controller->AddAnyStateTransition(name, {AnimatorCondition::IfEquals("animation", i)});
    }
    if (clipCount > 1) {
        controller->AddClip(AnimationClip("Dead", 0.6f, false)
                                .EulerAngles("Model", {K(0, 0, 0, 0), K(0.6f, 0, 0, 90)})
                                .Position("Model", {K(0, 0, 0), K(0.6f, 0, 0.3f, 0)}));
        controller->AddState("Dead", "Dead");
        controller->AddAnyStateTransition("Dead", {AnimatorCondition::IfEquals("animation", clipCount - 1)});
    }
    controller->SetDefaultState("Idle");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Box() {
    auto controller = std::make_shared<AnimatorController>("Box");
    controller->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening");
    controller->AddClip(
        AnimationClip("Closed", 2.0f, true)
            .Scale("EnoughPackages", {K(0, 1, 1, 1), K(1.0f, 1.04f, 0.97f, 1), K(2.0f, 1, 1, 1)})
            .Active("EnoughPackages/Lid", {On(0)}));
    controller->AddClip(AnimationClip("Open", 0.3f, false)
                            .Scale("EnoughPackages", {K(0, 1.15f, 0.85f, 1), K(0.3f, 1, 1, 1)})
                            .Active("EnoughPackages/Lid", {Off(0)}));
    controller->AddClip(AnimationClip("Claim", 0.35f, false)
                            .Scale("EnoughPackages", {K(0, 0.9f, 1.1f, 1), K(0.35f, 1, 1, 1)})
                            .Active("EnoughPackages/Lid", {On(0)}));
    controller->AddState("Closed", "Closed").AddState("Open", "Open").AddState("Claim", "Claim");
    controller->AddAnyStateTransition("Open", {AnimatorCondition::IfTrigger("Open")});
    controller->AddTransition("Open", "Claim", {AnimatorCondition::IfTrigger("Claim")});
    controller->AddTransition("Open", "Closed", {AnimatorCondition::IfFalse("Opening")});
    controller->AddTransition("Claim", "Closed", {}, 1.0f);
    controller->SetDefaultState("Closed");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::BoxControls() {
    auto controller = std::make_shared<AnimatorController>("BoxControls");
    controller->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening").AddBool("Food");
    controller->AddClip(AnimationClip("Hidden", 0.1f, false).Active("Panel", {Off(0)}));
    controller->AddClip(AnimationClip("Animal", 0.3f, false)
                            .Active("Panel", {On(0)})
                            .Active("Panel/WatchButton", {Off(0)})
                            .Scale("Panel/Stage", {K(0, 0.3f, 0.3f, 1), K(0.3f, 1, 1, 1)}));
    controller->AddClip(AnimationClip("Food", 0.3f, false)
                            .Active("Panel", {On(0)})
                            .Active("Panel/WatchButton", {On(0)})
                            .Scale("Panel/Stage", {K(0, 0.3f, 0.3f, 1), K(0.3f, 1, 1, 1)}));
    controller->AddState("Hidden", "Hidden").AddState("Animal", "Animal").AddState("Food", "Food");
    for (const char* shown : {"Animal", "Food"}) {
        controller->AddTransition(shown, "Hidden", {AnimatorCondition::IfTrigger("Claim")});
        controller->AddTransition(shown, "Hidden", {AnimatorCondition::IfFalse("Opening")});
    }
    controller->AddTransition("Hidden", "Animal",
                              {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfFalse("Food")});
    controller->AddTransition("Hidden", "Food",
                              {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfTrue("Food")});
    controller->SetDefaultState("Hidden");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::BoxOverlay() {
    auto controller = std::make_shared<AnimatorController>("BoxOverlay");
    controller->AddBool("Opening").AddBool("Hide").AddBool("Zoom").AddBool("NoBoxes");
    controller->AddClip(AnimationClip("Shown", 0.25f, false)
                            .Active("Content", {On(0)})
                            .Scale("Content", {K(0, 0.92f, 0.92f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddClip(AnimationClip("Away", 0.1f, false).Active("Content", {Off(0)}));
    controller->AddState("Shown", "Shown").AddState("Away", "Away");
    controller->AddTransition("Shown", "Away", {AnimatorCondition::IfTrue("Zoom")});
    controller->AddTransition("Shown", "Away", {AnimatorCondition::IfTrue("Opening")});
    controller->AddTransition("Away", "Shown",
                              {AnimatorCondition::IfFalse("Zoom"), AnimatorCondition::IfFalse("Opening")});
    controller->SetDefaultState("Shown");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::DialogueBox() {
    auto controller = std::make_shared<AnimatorController>("DialogueBox");
    controller->AddTrigger("Start").AddTrigger("End").AddTrigger("SwitchMessage");
    controller->AddClip(AnimationClip("Gone", 0.1f, false).Active("Panel", {Off(0)}));
    controller->AddClip(
        AnimationClip("Shown", 0.25f, false)
            .Active("Panel", {On(0)})
            .Scale("Panel", {K(0, 0.85f, 0.85f, 1), K(0.18f, 1.03f, 1.03f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddClip(AnimationClip("Switch", 0.25f, false)
                            .Active("Panel", {On(0)})
                            .Scale("Panel", {K(0, 1, 1, 1), K(0.12f, 0.96f, 0.96f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddState("Gone", "Gone").AddState("Shown", "Shown").AddState("Switch", "Switch");
    controller->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrigger("Start")}, true);
    controller->AddAnyStateTransition("Gone", {AnimatorCondition::IfTrigger("End")});
    controller->AddAnyStateTransition("Switch", {AnimatorCondition::IfTrigger("SwitchMessage")}, true);
    controller->AddTransition("Switch", "Shown", {}, 1.0f);
    controller->SetDefaultState("Gone");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::GuideFace() {
    auto controller = std::make_shared<AnimatorController>("GuideFace");
    const std::vector<AnimationKey> blink = {K(0, 1, 1, 1), K(3.2f, 1, 1, 1), K(3.28f, 1, 0.1f, 1),
                                             K(3.36f, 1, 1, 1), K(4, 1, 1, 1)};
    controller->AddClip(AnimationClip("Blink", 4, true).Scale("EyeL", blink).Scale("EyeR", blink));
    controller->AddState("Blink", "Blink");
    controller->SetDefaultState("Blink");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::TopBar() {
    auto controller = std::make_shared<AnimatorController>("TopBar");
    controller->AddBool("Show");
    controller->AddClip(AnimationClip("Hidden", 0.1f, false).Active("Bar", {Off(0)}));
    controller->AddClip(AnimationClip("Shown", 0.25f, false)
                            .Active("Bar", {On(0)})
                            .Scale("Bar", {K(0, 0.9f, 0.9f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddState("Hidden", "Hidden").AddState("Shown", "Shown");
    controller->AddTransition("Hidden", "Shown", {AnimatorCondition::IfTrue("Show")});
    controller->AddTransition("Shown", "Hidden", {AnimatorCondition::IfFalse("Show")});
    controller->SetDefaultState("Hidden");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Clouds() {
    auto controller = std::make_shared<AnimatorController>("Clouds");
    controller->AddBool("Show");
    controller->AddClip(AnimationClip("Drift", 12.0f, true)
                            .Active("Puffs", {On(0)})
                            .Position("Puffs", {K(0, 0, 0, 0), K(6.0f, 3, 0.3f, 1), K(12.0f, 0, 0, 0)}));
    controller->AddClip(AnimationClip("Gone", 0.1f, false).Active("Puffs", {Off(0)}));
    controller->AddState("Drift", "Drift").AddState("Gone", "Gone");
    controller->AddTransition("Drift", "Gone", {AnimatorCondition::IfFalse("Show")});
    controller->AddTransition("Gone", "Drift", {AnimatorCondition::IfTrue("Show")});
    controller->SetDefaultState("Gone");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Island(bool hasLockClouds) {
    auto controller = std::make_shared<AnimatorController>("Island");
    controller->AddBool("UnlockIsland");
    if (!hasLockClouds) {
        controller->AddState("Open");
        return controller;
    }
    controller->AddClip(AnimationClip("Locked", 6.0f, true)
                            .Active("LockClouds", {On(0)})
                            .Position("LockClouds", {K(0, 0, 0, 0), K(3.0f, 0, 0.4f, 0), K(6.0f, 0, 0, 0)}));
    controller->AddClip(AnimationClip("Unlocking", 1.6f, false)
                            .Position("LockClouds", {K(0, 0, 0, 0), K(1.6f, 0, 9, 0)})
                            .Scale("LockClouds", {K(0, 1, 1, 1), K(1.5f, 0.05f, 0.05f, 0.05f)})
                            .Active("LockClouds", {On(0), Off(1.6f)}));
    controller->AddState("Locked", "Locked").AddState("Unlocking", "Unlocking");
    controller->AddTransition("Locked", "Unlocking", {AnimatorCondition::IfTrue("UnlockIsland")});
    controller->SetDefaultState("Locked");
    return controller;
}

} // namespace zoo
