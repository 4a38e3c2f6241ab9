/*
 * Builds the animator controllers for the animals, the box, the dialogue, the bar, the clouds and
 * the islands in code. Each function declares the parameters the game will set, adds keyframe
 * clips, makes states that play them and joins the states with transitions testing those
 * parameters. Names hold it together: a state refers to its clip by name, and a clip finds what it
 * moves by a path, so a renamed clip, parameter or scene object has to change in step. Nothing is
 * cached, so each call returns a new controller, handed out as const.
 */
#include "scene/ControllerLibrary.h"

#include <string>
#include <vector>

namespace zoo {

using engine::AnimationClip;
using engine::AnimationKey;
using engine::AnimatorCondition;
using engine::AnimatorController;

namespace {
// The time comes first, then x, y and z, with y and z falling back to 0. K(0.8f, 0, lift) is
// therefore a move up along y, while a scale key has to spell out all three values or it would
// flatten the object.
AnimationKey K(float time, float x, float y = 0, float z = 0) {
    return {time, {x, y, z}};
}
// Active tracks carry their switch in x: 1 here for on, 0 in Off.
AnimationKey On(float time) {
    return {time, {1, 0, 0}};
}
AnimationKey Off(float time) {
    return {time, {0, 0, 0}};
}
} // namespace

// The integer "animation" picks the state by index, and the last index is reserved for Dead. With
// a clipCount of 9, values 0 to 7 play the eight named clips and 8 plays Dead; with 1 there is
// only Idle and no Dead.
std::shared_ptr<const AnimatorController> ControllerLibrary::Animal(int clipCount) {
    auto controller = std::make_shared<AnimatorController>("Animal");
    controller->AddInteger("animation");
    // The living clips differ only in how lively the figure is; the last clip lies it down.
    static const char* names[] = {"Idle", "Look", "Hop", "Eat", "Sleep", "Wave", "Spin", "Happy"};
    // At least one living clip is kept even for a count of 0 or 1, because the default state set
    // at the end is "Idle".
    const int living = std::max(1, clipCount - 1);
    for (int i = 0; i < living; ++i) {
        // Past the eight names the index is appended, giving "Idle8", "Idle9" and so on, so that
        // names stay distinct.
        const std::string name = i < 8 ? names[i] : "Idle" + std::to_string(i);
        // The hop height cycles through 0.03, 0.05 and 0.07. Both tracks below end on the values
        // they start from, so the clip repeats without a jump.
        const float lift = 0.03f + 0.02f * static_cast<float>(i % 3);
        controller->AddClip(
            AnimationClip(name, 1.6f, true)
                .Position("Model", {K(0, 0, 0), K(0.8f, 0, lift), K(1.6f, 0, 0)})
                .EulerAngles("Model", {K(0, 0, 0), K(0.4f, 0, 4), K(1.2f, 0, -4), K(1.6f, 0, 0)}));
        controller->AddState(name, name);
        controller->AddAnyStateTransition(name, {AnimatorCondition::IfEquals("animation", i)});
    }
    if (clipCount > 1) {
        // The figure turns 90 degrees about z and rises by 0.3 as it does. No key brings it back,
        // so the clip ends with it on its side.
        controller->AddClip(AnimationClip("Dead", 0.6f, false)
                                .EulerAngles("Model", {K(0, 0, 0, 0), K(0.6f, 0, 0, 90)})
                                .Position("Model", {K(0, 0, 0), K(0.6f, 0, 0.3f, 0)}));
        controller->AddState("Dead", "Dead");
        // The living states stop at clipCount - 2, so this value belongs to Dead alone.
        controller->AddAnyStateTransition("Dead", {AnimatorCondition::IfEquals("animation", clipCount - 1)});
    }
    controller->SetDefaultState("Idle");
    return controller;
}

// The usual round is Closed, Pressed under the finger, Open, Claim and back to Closed. Letting go
// without opening returns from Pressed, and an opening that ends without a claim returns straight
// from Open.
std::shared_ptr<const AnimatorController> ControllerLibrary::Box() {
    auto controller = std::make_shared<AnimatorController>("Box");
    controller->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening").AddBool(
        "Pressed");
    // While a box is open the gift box on the stage takes over: the button's own box and the refill
    // pill shrink away so that nothing sits between the animal and Claim; the counter stays.
    controller->AddClip(
        AnimationClip("Closed", 2.0f, true)
            .Scale("BoxButton", {K(0, 1, 1, 1)})
            .Scale("TimerRoot", {K(0, 1, 1, 1)})
            .Scale("BoxButton/EnoughPackages", {K(0, 1, 1, 1), K(1.0f, 1.04f, 0.97f, 1), K(2.0f, 1, 1, 1)})
            .Active("BoxButton/EnoughPackages/Lid", {On(0)}));
    // All four clips key the same four targets, even where a value just stays at 1. Each state
    // thus sets the whole pose itself; a track left out here could keep what the previous state
    // wrote, such as a lid that is still off.
    controller->AddClip(AnimationClip("Open", 0.3f, false)
                            .Scale("BoxButton", {K(0, 1.1f, 0.9f, 1), K(0.3f, 0, 0, 1)})
                            .Scale("TimerRoot", {K(0, 1, 1, 1), K(0.2f, 0, 0, 1)})
                            .Scale("BoxButton/EnoughPackages", {K(0, 1, 1, 1)})
                            .Active("BoxButton/EnoughPackages/Lid", {Off(0)}));
    // Starts at the zero scale where Open ended, overshoots to 1.1 at 0.25 and settles at 1, the
    // scale Closed begins with, so neither change of state jumps.
    controller->AddClip(AnimationClip("Claim", 0.35f, false)
                            .Scale("BoxButton", {K(0, 0, 0, 1), K(0.25f, 1.1f, 1.1f, 1), K(0.35f, 1, 1, 1)})
                            .Scale("TimerRoot", {K(0, 0, 0, 1), K(0.35f, 1, 1, 1)})
                            .Scale("BoxButton/EnoughPackages", {K(0, 1, 1, 1)})
                            .Active("BoxButton/EnoughPackages/Lid", {On(0)}));
    // Under the finger the box squats, wide and low, and springs back when let go without opening.
    controller->AddClip(AnimationClip("Pressed", 0.08f, false)
                            .Scale("BoxButton", {K(0, 1, 1, 1), K(0.08f, 1.1f, 0.86f, 1)})
                            .Scale("TimerRoot", {K(0, 1, 1, 1)})
                            .Scale("BoxButton/EnoughPackages", {K(0, 1, 1, 1)})
                            .Active("BoxButton/EnoughPackages/Lid", {On(0)}));
    controller->AddState("Closed", "Closed").AddState("Open", "Open").AddState("Claim", "Claim");
    controller->AddState("Pressed", "Pressed");
    controller->AddTransition("Closed", "Pressed", {AnimatorCondition::IfTrue("Pressed")});
    controller->AddTransition("Pressed", "Closed", {AnimatorCondition::IfFalse("Pressed")});
    // Taken from any state, because the box may be in Pressed rather than Closed when the trigger
    // arrives.
    controller->AddAnyStateTransition("Open", {AnimatorCondition::IfTrigger("Open")});
    controller->AddTransition("Open", "Claim", {AnimatorCondition::IfTrigger("Claim")});
    // Opening has to be true by the time Open is entered, or this condition already holds and the
    // box returns to Closed at once.
    controller->AddTransition("Open", "Closed", {AnimatorCondition::IfFalse("Opening")});
    // The condition list is empty, so the game sets nothing to bring the box back from Claim.
    controller->AddTransition("Claim", "Closed", {}, 1.0f);
    controller->SetDefaultState("Closed");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::BoxStage() {
    auto controller = std::make_shared<AnimatorController>("BoxStage");
    controller->AddBool("Shown");
    // The lid sits on the box until a box is shown; then it pops up and tumbles to the ground beside
    // it, and the animal or can springs up out of the box with a bounce.
    controller->AddClip(AnimationClip("Closed", 0.1f, false)
                            .Position("GiftBox/Lid", {K(0, 0, 0.74f, 0)})
                            .EulerAngles("GiftBox/Lid", {K(0, 0, 0, 0)})
                            .Position("Lift", {K(0, 0, -0.4f, -0.9f)})
                            .Scale("Lift", {K(0, 0.05f, 0.05f, 0.05f)}));
    // The first keys repeat the Closed pose, so the pop starts without a jump. The lid dips from
    // 0.74 to 0.7, flies up to 2.0 at 0.4 and lies at 0.12 by 0.7. Meanwhile Lift peaks at 0.8,
    // drops to 0.2 at 0.75, where its y scale is squashed to 0.72, and settles at 0.3 with a scale
    // of 0.85. Move the position and scale keys together, or the squash no longer meets the
    // landing.
    controller->AddClip(
        AnimationClip("Pop", 1.0f, false)
            .Position("GiftBox/Lid", {K(0, 0, 0.74f, 0), K(0.12f, 0, 0.7f, 0), K(0.4f, -0.8f, 2.0f, 0.3f),
                                      K(0.7f, -1.7f, 0.12f, 0.6f)})
            .EulerAngles("GiftBox/Lid", {K(0, 0, 0, 0), K(0.4f, 0, 40, 200), K(0.7f, 0, 60, 360)})
            .Position("Lift", {K(0, 0, -0.4f, -0.9f), K(0.2f, 0, -0.2f, -0.9f), K(0.5f, 0, 0.8f, -0.9f),
                               K(0.75f, 0, 0.2f, -0.9f), K(0.88f, 0, 0.38f, -0.9f), K(1.0f, 0, 0.3f, -0.9f)})
            .Scale("Lift", {K(0, 0.05f, 0.05f, 0.05f), K(0.2f, 0.2f, 0.2f, 0.2f), K(0.5f, 0.9f, 0.9f, 0.9f),
                            K(0.75f, 0.95f, 0.72f, 0.95f), K(0.88f, 0.82f, 0.88f, 0.82f),
                            K(1.0f, 0.85f, 0.85f, 0.85f)}));
    controller->AddState("Closed", "Closed").AddState("Pop", "Pop");
    // Shown is a level, not a trigger: the stage stays in Pop, lid on the ground, until the game
    // clears it, and only then goes back to the closed pose.
    controller->AddTransition("Closed", "Pop", {AnimatorCondition::IfTrue("Shown")});
    controller->AddTransition("Pop", "Closed", {AnimatorCondition::IfFalse("Shown")});
    controller->SetDefaultState("Closed");
    return controller;
}

// Hidden leads to Animal or Food when a box opens, and both lead back to Hidden on a claim or when
// the opening ends.
std::shared_ptr<const AnimatorController> ControllerLibrary::BoxControls() {
    auto controller = std::make_shared<AnimatorController>("BoxControls");
    controller->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim").AddBool("Opening").AddBool("Food");
    controller->AddClip(AnimationClip("Hidden", 0.1f, false).Active("Panel", {Off(0)}));
    // The banner unrolls once the lid is off; Claim stands alone for an animal, and beside Watch for a
    // can, so neither covers the counter below.
    const auto shown = [](const char* name, bool food) {
        // Both clips come from here so that their timing stays equal; only the Watch button and
        // the x of Claim differ, -140 beside Watch and 0 alone. The stage grows at once, the
        // banner keeps zero width until 0.45 and reaches full width at 0.9, and the buttons stay
        // at zero scale until 0.6. The doubled zero keys are what make those waits: without the
        // second one the growth would begin at time 0.
        return AnimationClip(name, 0.9f, false)
            .Active("Panel", {On(0)})
            .Active("Panel/WatchButton", {food ? On(0) : Off(0)})
            .Float("Panel/ClaimButton", "anchoredPosition.x", {K(0, food ? -140.0f : 0.0f)})
            .Scale("Panel/Stage", {K(0, 0.6f, 0.6f, 1), K(0.5f, 1.06f, 1.06f, 1), K(0.7f, 1, 1, 1)})
            .Scale("Panel/Banner", {K(0, 0, 1, 1), K(0.45f, 0, 1, 1), K(0.7f, 1.08f, 1, 1), K(0.9f, 1, 1, 1)})
            .Scale("Panel/ClaimButton",
                   {K(0, 0, 0, 1), K(0.6f, 0, 0, 1), K(0.8f, 1.1f, 1.1f, 1), K(0.9f, 1, 1, 1)})
            .Scale("Panel/WatchButton",
                   {K(0, 0, 0, 1), K(0.6f, 0, 0, 1), K(0.8f, 1.1f, 1.1f, 1), K(0.9f, 1, 1, 1)});
    };
    controller->AddClip(shown("Animal", false));
    controller->AddClip(shown("Food", true));
    controller->AddState("Hidden", "Hidden").AddState("Animal", "Animal").AddState("Food", "Food");
    for (const char* state : {"Animal", "Food"}) {
        controller->AddTransition(state, "Hidden", {AnimatorCondition::IfTrigger("Claim")});
        // As with the box itself, Opening must already be true when Open fires, or the panel would
        // be hidden again straight away.
        controller->AddTransition(state, "Hidden", {AnimatorCondition::IfFalse("Opening")});
    }
    // This transition and the next share the Open trigger and differ only in Food, so Food has to
    // be set before the trigger: it decides which layout appears.
    controller->AddTransition("Hidden", "Animal",
                              {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfFalse("Food")});
    controller->AddTransition("Hidden", "Food",
                              {AnimatorCondition::IfTrigger("Open"), AnimatorCondition::IfTrue("Food")});
    controller->SetDefaultState("Hidden");
    return controller;
}

// Content is on show only while neither Zoom nor Opening is set.
std::shared_ptr<const AnimatorController> ControllerLibrary::BoxOverlay() {
    auto controller = std::make_shared<AnimatorController>("BoxOverlay");
    controller->AddBool("Opening").AddBool("Hide").AddBool("Zoom").AddBool("NoBoxes");
    controller->AddClip(AnimationClip("Shown", 0.25f, false)
                            .Active("Content", {On(0)})
                            .Scale("Content", {K(0, 0.92f, 0.92f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddClip(AnimationClip("Away", 0.1f, false).Active("Content", {Off(0)}));
    controller->AddState("Shown", "Shown").AddState("Away", "Away");
    // Two separate transitions make an "or": either flag alone hides the content. The way back
    // lists both conditions in one transition, an "and", so clearing Zoom during an opening
    // doesn't bring the content back.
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
    // Dips to 0.96 and back to mark a new message without closing the panel. It switches the panel
    // on itself, since its any-state transition can also be taken from Gone.
    controller->AddClip(AnimationClip("Switch", 0.25f, false)
                            .Active("Panel", {On(0)})
                            .Scale("Panel", {K(0, 1, 1, 1), K(0.12f, 0.96f, 0.96f, 1), K(0.25f, 1, 1, 1)}));
    controller->AddState("Gone", "Gone").AddState("Shown", "Shown").AddState("Switch", "Switch");
    controller->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrigger("Start")}, true);
    controller->AddAnyStateTransition("Gone", {AnimatorCondition::IfTrigger("End")});
    controller->AddAnyStateTransition("Switch", {AnimatorCondition::IfTrigger("SwitchMessage")}, true);
    // Nothing is tested here, so Switch gives way to Shown without another trigger.
    controller->AddTransition("Switch", "Shown", {}, 1.0f);
    controller->SetDefaultState("Gone");
    return controller;
}

// Takes no parameters: the one looping state runs by itself.
std::shared_ptr<const AnimatorController> ControllerLibrary::GuideFace() {
    auto controller = std::make_shared<AnimatorController>("GuideFace");
    // The eyes stay open until 3.2, are squeezed to a tenth of their height at 3.28, and are open
    // again from 3.36 to the end at 4. Both eyes use this one list, which keeps them blinking
    // together.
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
    // Hidden only switches the bar off and leaves its scale alone; the first key here sets 0.9
    // each time the bar appears, so the growth always starts from the same size.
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
    // The puffs wander to x 3 by 6.0 and are back at the start by 12.0, so the loop closes without
    // a jump.
    controller->AddClip(AnimationClip("Drift", 12.0f, true)
                            .Active("Puffs", {On(0)})
                            .Position("Puffs", {K(0, 0, 0, 0), K(6.0f, 3, 0.3f, 1), K(12.0f, 0, 0, 0)}));
    controller->AddClip(AnimationClip("Gone", 0.1f, false).Active("Puffs", {Off(0)}));
    controller->AddState("Drift", "Drift").AddState("Gone", "Gone");
    controller->AddTransition("Drift", "Gone", {AnimatorCondition::IfFalse("Show")});
    controller->AddTransition("Gone", "Drift", {AnimatorCondition::IfTrue("Show")});
    // The clouds stay away until the game sets Show.
    controller->SetDefaultState("Gone");
    return controller;
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Island(bool hasLockClouds) {
    auto controller = std::make_shared<AnimatorController>("Island");
    controller->AddBool("UnlockIsland");
    // UnlockIsland is declared before this early return, so the parameter exists on both kinds of
    // island. Without lock clouds there is nothing to animate, and a single state without a clip
    // is enough.
    if (!hasLockClouds) {
        controller->AddState("Open");
        return controller;
    }
    controller->AddClip(AnimationClip("Locked", 6.0f, true)
                            .Active("LockClouds", {On(0)})
                            .Position("LockClouds", {K(0, 0, 0, 0), K(3.0f, 0, 0.4f, 0), K(6.0f, 0, 0, 0)}));
    // The clouds rise by 9 while shrinking to 0.05 at 1.5, and are switched off only at 1.6. They
    // are tiny by then, so their vanishing doesn't show; an earlier Off key would cut the flight
    // short.
    controller->AddClip(AnimationClip("Unlocking", 1.6f, false)
                            .Position("LockClouds", {K(0, 0, 0, 0), K(1.6f, 0, 9, 0)})
                            .Scale("LockClouds", {K(0, 1, 1, 1), K(1.5f, 0.05f, 0.05f, 0.05f)})
                            .Active("LockClouds", {On(0), Off(1.6f)}));
    controller->AddState("Locked", "Locked").AddState("Unlocking", "Unlocking");
    // There is no transition back, so clearing UnlockIsland later doesn't lock the island again.
    controller->AddTransition("Locked", "Unlocking", {AnimatorCondition::IfTrue("UnlockIsland")});
    controller->SetDefaultState("Locked");
    return controller;
}

} // namespace zoo
