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
    auto c = std::make_shared<AnimatorController>("Animal");
    c->AddInteger("animation");
    // The living clips differ only in how lively the figure is; the last clip lies it down.
    static const char* names[] = {"Idle", "Look", "Hop", "Eat", "Sleep", "Wave", "Spin", "Happy"};
    const int living = std::max(1, clipCount - 1);
    for (int i = 0; i < living; ++i) {
        const std::string name = i < 8 ? names[i] : "Idle" + std::to_string(i);
        const float lift = 0.03f + 0.02f * static_cast<float>(i % 3);
        c->AddClip(AnimationClip(name, 1.6f, true)
                       .Position("Model", {K(0, 0, 0), K(0.8f, 0, lift), K(1.6f, 0, 0)})
                       .EulerAngles("Model", {K(0, 0, 0), K(0.4f, 0, 4), K(1.2f, 0, -4), K(1.6f, 0, 0)}));
        c->AddState(name, name);
        c->AddAnyStateTransition(name, {AnimatorCondition::IfEquals("animation", i)});
    }
    if (clipCount > 1) {
        c->AddClip(AnimationClip("Dead", 0.6f, false)
                       .EulerAngles("Model", {K(0, 0, 0, 0), K(0.6f, 0, 0, 90)})
                       .Position("Model", {K(0, 0, 0), K(0.6f, 0, 0.3f, 0)}));
        c->AddState("Dead", "Dead");
        c->AddAnyStateTransition("Dead", {AnimatorCondition::IfEquals("animation", clipCount - 1)});
    }
    c->SetDefaultState("Idle");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Box() {
    auto c = std::make_shared<AnimatorController>("Box");
    c->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening");
    c->AddClip(AnimationClip("Closed", 2.0f, true)
                   .Scale("EnoughPackages", {K(0, 1, 1, 1), K(1.0f, 1.04f, 0.97f, 1), K(2.0f, 1, 1, 1)})
                   .Active("EnoughPackages/Lid", {On(0)}));
    c->AddClip(AnimationClip("Open", 0.3f, false)
                   .Scale("EnoughPackages", {K(0, 1.15f, 0.85f, 1), K(0.3f, 1, 1, 1)})
                   .Active("EnoughPackages/Lid", {Off(0)}));
    c->AddClip(AnimationClip("Claim", 0.35f, false)
                   .Scale("EnoughPackages", {K(0, 0.9f, 1.1f, 1), K(0.35f, 1, 1, 1)})
                   .Active("EnoughPackages/Lid", {On(0)}));
    c->AddState("Closed", "Closed").AddState("Open", "Open").AddState("Claim", "Claim");
    c->AddAnyStateTransition("Open", {AnimatorCondition::IfTrigger("Open")});
    c->AddTransition("Open", "Claim", {AnimatorCondition::IfTrigger("Claim")});
    c->AddTransition("Open", "Closed", {AnimatorCondition::IfFalse("Opening")});
    c->AddTransition("Claim", "Closed", {}, 1.0f);
    c->SetDefaultState("Closed");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::BoxControls() {
    auto c = std::make_shared<AnimatorController>("BoxControls");
    c->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening").AddBool("Food");
    c->AddClip(AnimationClip("Hidden", 0.1f, false).Active("Panel", {Off(0)}));
    c->AddClip(AnimationClip("Animal", 0.3f, false)
                   .Active("Panel", {On(0)})
                   .Active("Panel/WatchButton", {Off(0)})
                   .Scale("Panel/Stage", {K(0, 0.3f, 0.3f, 1), K(0.3f, 1, 1, 1)}));
    c->AddClip(AnimationClip("Food", 0.3f, false)
                   .Active("Panel", {On(0)})
                   .Active("Panel/WatchButton", {On(0)})
                   .Scale("Panel/Stage", {K(0, 0.3f, 0.3f, 1), K(0.3f, 1, 1, 1)}));
    c->AddState("Hidden", "Hidden").AddState("Animal", "Animal").AddState("Food", "Food");
    for (const char* shown : {"Animal", "Food"}) {
        c->AddTransition(shown, "Hidden", {AnimatorCondition::IfTrigger("Claim")});
        c->AddTransition(shown, "Hidden", {AnimatorCondition::IfFalse("Opening")});
    }
    c->AddTransition("Hidden", "Animal",
                     {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfFalse("Food")});
    c->AddTransition("Hidden", "Food",
                     {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfTrue("Food")});
    c->SetDefaultState("Hidden");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::BoxOverlay() {
    auto c = std::make_shared<AnimatorController>("BoxOverlay");
    c->AddBool("Opening").AddBool("Hide").AddBool("Zoom").AddBool("NoBoxes");
    c->AddClip(AnimationClip("Shown", 0.25f, false)
                   .Active("Content", {On(0)})
                   .Scale("Content", {K(0, 0.92f, 0.92f, 1), K(0.25f, 1, 1, 1)}));
    c->AddClip(AnimationClip("Away", 0.1f, false).Active("Content", {Off(0)}));
    c->AddState("Shown", "Shown").AddState("Away", "Away");
    c->AddTransition("Shown", "Away", {AnimatorCondition::IfTrue("Zoom")});
    c->AddTransition("Shown", "Away", {AnimatorCondition::IfTrue("Opening")});
    c->AddTransition("Away", "Shown",
                     {AnimatorCondition::IfFalse("Zoom"), AnimatorCondition::IfFalse("Opening")});
    c->SetDefaultState("Shown");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::DialogueBox() {
    auto c = std::make_shared<AnimatorController>("DialogueBox");
    c->AddTrigger("Start").AddTrigger("End").AddTrigger("SwitchMessage");
    c->AddClip(AnimationClip("Gone", 0.1f, false).Active("Panel", {Off(0)}));
    c->AddClip(AnimationClip("Shown", 0.25f, false)
                   .Active("Panel", {On(0)})
                   .Scale("Panel", {K(0, 0.85f, 0.85f, 1), K(0.18f, 1.03f, 1.03f, 1), K(0.25f, 1, 1, 1)}));
    c->AddClip(AnimationClip("Switch", 0.25f, false)
                   .Active("Panel", {On(0)})
                   .Scale("Panel", {K(0, 1, 1, 1), K(0.12f, 0.96f, 0.96f, 1), K(0.25f, 1, 1, 1)}));
    c->AddState("Gone", "Gone").AddState("Shown", "Shown").AddState("Switch", "Switch");
    c->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrigger("Start")}, true);
    c->AddAnyStateTransition("Gone", {AnimatorCondition::IfTrigger("End")});
    c->AddAnyStateTransition("Switch", {AnimatorCondition::IfTrigger("SwitchMessage")}, true);
    c->AddTransition("Switch", "Shown", {}, 1.0f);
    c->SetDefaultState("Gone");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::TopBar() {
    auto c = std::make_shared<AnimatorController>("TopBar");
    c->AddBool("Show");
    c->AddClip(AnimationClip("Hidden", 0.1f, false).Active("Bar", {Off(0)}));
    c->AddClip(AnimationClip("Shown", 0.25f, false)
                   .Active("Bar", {On(0)})
                   .Scale("Bar", {K(0, 0.9f, 0.9f, 1), K(0.25f, 1, 1, 1)}));
    c->AddState("Hidden", "Hidden").AddState("Shown", "Shown");
    c->AddTransition("Hidden", "Shown", {AnimatorCondition::IfTrue("Show")});
    c->AddTransition("Shown", "Hidden", {AnimatorCondition::IfFalse("Show")});
    c->SetDefaultState("Hidden");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Clouds() {
    auto c = std::make_shared<AnimatorController>("Clouds");
    c->AddBool("Show");
    c->AddClip(AnimationClip("Drift", 12.0f, true)
                   .Active("Puffs", {On(0)})
                   .Position("Puffs", {K(0, 0, 0, 0), K(6.0f, 3, 0.3f, 1), K(12.0f, 0, 0, 0)}));
    c->AddClip(AnimationClip("Gone", 0.1f, false).Active("Puffs", {Off(0)}));
    c->AddState("Drift", "Drift").AddState("Gone", "Gone");
    c->AddTransition("Drift", "Gone", {AnimatorCondition::IfFalse("Show")});
    c->AddTransition("Gone", "Drift", {AnimatorCondition::IfTrue("Show")});
    c->SetDefaultState("Gone");
    return c;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Island(bool hasLockClouds) {
    auto c = std::make_shared<AnimatorController>("Island");
    c->AddBool("UnlockIsland");
    if (!hasLockClouds) {
        c->AddState("Open");
        return c;
    }
    c->AddClip(AnimationClip("Locked", 6.0f, true)
                   .Active("LockClouds", {On(0)})
                   .Position("LockClouds", {K(0, 0, 0, 0), K(3.0f, 0, 0.4f, 0), K(6.0f, 0, 0, 0)}));
    c->AddClip(AnimationClip("Unlocking", 1.6f, false)
                   .Position("LockClouds", {K(0, 0, 0, 0), K(1.6f, 0, 9, 0)})
                   .Scale("LockClouds", {K(0, 1, 1, 1), K(1.5f, 0.05f, 0.05f, 0.05f)})
                   .Active("LockClouds", {On(0), Off(1.6f)}));
    c->AddState("Locked", "Locked").AddState("Unlocking", "Unlocking");
    c->AddTransition("Locked", "Unlocking", {AnimatorCondition::IfTrue("UnlockIsland")});
    c->SetDefaultState("Locked");
    return c;
}

} // namespace zoo
