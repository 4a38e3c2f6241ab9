/*
 * Runs a popup's fade and pop as a small state machine around one number, progress, which goes
 * from 0 (hidden) to 1 (shown). Show and Hide pick the direction and note the frame; Update then
 * moves progress by game time, and Apply turns it into alpha and scale. Both directions share
 * progress, so a reversal carries on from the present look. A hide that runs to its end, instant
 * or animated, goes through FinishHide.
 */
#include "engine/ui/Popup.h"

#include "engine/base/Time.h"
#include "engine/math/Easing.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

#include <stdexcept>

namespace engine {

namespace {
// How small a popup starts before it pops to full size.
constexpr float StartScale = 0.8f;
// Frame times summed as floats fall a hair short of round durations.
constexpr float Slack = 1e-4f;
} // namespace

void Popup::Show(bool instant) {
    GameObject& object = GetGameObject();
    if (object.IsDestroyRequested()) {
        throw std::logic_error("popup \"" + name +
                               "\" was destroyed after hiding; get a new one from the catalogue");
    }
    // Done before the state is looked at, so a repeated Show still raises the popup although it
    // returns early below.
    GetTransform().SetAsLastSibling();
    if (instant || settings.ShowSeconds <= 0) {
        progress = 1;
        state = PopupState::Visible;
    } else if (state == PopupState::Hidden || state == PopupState::Hiding) {
        state = PopupState::Showing;
        changedFrame = GetScene().FrameCount();
    } else {
        return; // showing or shown already: asking again every frame must not hold the animation back
    }
    // Alpha and scale are set before the object is switched on, so it never comes up with the
    // values of an earlier moment.
    Apply();
    object.SetActive(true);
}

void Popup::Hide(bool instant) {
    if (state == PopupState::Hidden) {
        return;
    }
    // An instant Hide also cuts short a hide that is already running.
    if (instant || settings.HideSeconds <= 0) {
        FinishHide();
        return;
    }
    if (state != PopupState::Hiding) {
        state = PopupState::Hiding;
        changedFrame = GetScene().FrameCount();
        Apply();
    }
}

std::optional<double> Popup::SecondsToNextChange() const {
    return state == PopupState::Showing || state == PopupState::Hiding ? std::optional<double>(0)
                                                                       : std::nullopt;
}

void Popup::Update() {
    // The frame that asked for the change does not advance it: the animation starts next frame.
    if (changedFrame == GetScene().FrameCount()) {
        return;
    }
    const float dt = Time::DeltaTime();
    if (state == PopupState::Showing) {
        // Showing is entered only with ShowSeconds above 0, so this never divides by zero. With
        // 0.3 seconds and frames of 0.1, the third step brings progress to about 1, and Slack lets
        // that step finish the show.
        progress += dt / settings.ShowSeconds;
        if (progress + Slack >= 1) {
            progress = 1;
            state = PopupState::Visible;
        }
        Apply();
    } else if (state == PopupState::Hiding) {
        progress -= dt / settings.HideSeconds;
        if (progress <= Slack) {
            FinishHide();
        } else {
            Apply();
        }
    }
}

void Popup::Apply() {
    if (!group) {
        CanvasGroup* existing = GetComponent<CanvasGroup>();
        group = existing ? existing : &GetGameObject().AddComponent<CanvasGroup>();
    }
    group->SetAlpha(progress);
    // OutBack runs from 0 to 1 but overshoots on the way, so the scale grows from 0.8 to slightly
    // above 1 and settles at 1.
    const float scale = StartScale + (1 - StartScale) * Easing::Evaluate(Ease::OutBack, progress);
    const Vector3 current = GetTransform().LocalScale();
    GetTransform().SetLocalScale({scale, scale, current.z});
}

void Popup::FinishHide() {
    progress = 0;
    state = PopupState::Hidden;
    changedFrame = GetScene().FrameCount();
    Apply();
    GetGameObject().SetActive(false);
    if (settings.DestroyAfterHide) {
        GetScene().Destroy(GetGameObject());
    }
}

std::vector<Button*> Popup::FindButtons(std::string_view buttonName) const {
    std::vector<Button*> buttons = GetGameObject().GetComponentsInChildren<Button>(true);
    std::erase_if(buttons, [&](const Button* b) { return b->GetGameObject().Name() != buttonName; });
    return buttons;
}

Button* Popup::FindButton(std::string_view buttonName, std::size_t index) const {
    const std::vector<Button*> buttons = FindButtons(buttonName);
    return index < buttons.size() ? buttons[index] : nullptr;
}

} // namespace engine
