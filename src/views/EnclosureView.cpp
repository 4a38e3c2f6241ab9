/*
 * Builds a view for each slot set in the scene, then on every fixed step pulls health through
 * GetAnimalHealth, pushes it to the slot views and boils it down to one level that picks a single
 * mark. Finger movement is summed during a touch and judged when the finger lifts, where a
 * near-still touch becomes a focus request to the camera handler. The zoom callbacks only flip the
 * flag that gates the marks; the health scan goes on regardless. Awake fills the slot map, so it
 * has to run before slots are looked up.
 */
#include "views/EnclosureView.h"

#include "engine/base/Log.h"
#include "engine/input/Selectable.h"
#include "engine/scene/GameObject.h"
#include "flow/EnclosureCameraHandler.h"
#include "views/AnimalView.h"
#include "views/CanvasOpenBoxView.h"

#include <stdexcept>
#include <string>

namespace zoo {

namespace {
// A drag of more than this many pixels in total never zooms.
constexpr float TapMovementPixels = 2.0F;
} // namespace

void EnclosureView::Awake() {
    // Without a Selectable the enclosure still shows its animals and marks but takes no taps.
    if (auto* selectable = GetComponent<engine::Selectable>()) {
        connections.push_back(selectable->OnFingerHeld.AddScoped(
            [this](engine::Vector2 moved) { OnFingerHeld(moved.Magnitude()); }));
        connections.push_back(selectable->OnFingerLifted.AddScoped([this] { OnFingerLifted(); }));
    }

    camera = GetComponentInChildren<engine::VirtualCamera>(true);
    if (camera) {
        camera->SetPriority(0);
    }

    for (std::size_t i = 0; i < animalParents.size(); ++i) {
        // An unset slot is skipped without renumbering: with only slots 0 and 2 set, the views get
        // ids 0 and 2, and GetAnimalView(1) throws.
        if (!animalParents[i]) {
            continue;
        }
        const int index = static_cast<int>(i);
        AnimalView& view = animalParents[i]->GetGameObject().AddComponent<AnimalView>();
        view.animalKind = animalKind;
        view.id = index;
        connections.push_back(view.OnAnimalFeed.AddScoped(
            [this](zoo::AnimalKind kind, int slot) { OnAnimalFeeded.Raise(kind, slot); }));
        connections.push_back(view.OnAnimalHeal.AddScoped(
            [this](zoo::AnimalKind kind, int slot) { OnAnimalHealed.Raise(kind, slot); }));
        animalViews[index] = &view;
    }

    if (Exclamation) {
        Exclamation->GetGameObject().SetActive(false);
    }
}

AnimalView& EnclosureView::GetAnimalView(int index) const {
    const auto found = animalViews.find(index);
    // A slot that never had a view and one whose view is gone are treated alike.
    if (found == animalViews.end() || !found->second) {
        throw std::out_of_range("EnclosureView " + GetGameObject().Name() + ": no animal slot " +
                                std::to_string(index));
    }
    return *found->second;
}

void EnclosureView::SetNumAnimals(const std::set<std::int32_t>& enclosedAnimals) {
    // Only a warning: the loop below walks the slots, so members beyond them show nothing.
    if (enclosedAnimals.size() > animalParents.size()) {
        engine::Log::Warning("Trying to add too many animals");
    }
    for (std::size_t i = 0; i < animalParents.size(); ++i) {
        if (animalParents[i]) {
            // With three slots and the set {0, 2}, the first and last are shown and the middle one
            // hidden.
            animalParents[i]->GetGameObject().SetActive(
                enclosedAnimals.contains(static_cast<std::int32_t>(i)));
        }
    }
    enclosedAnimalsCount = static_cast<int>(enclosedAnimals.size());
}

void EnclosureView::SetAnimalHealth(int index, float health) {
    const auto found = animalViews.find(index);
    // Unlike GetAnimalView, a missing slot is passed over here, so the scan in FixedUpdate does
    // not throw on one.
    if (found != animalViews.end() && found->second) {
        found->second->SetProgress(health);
    }
}

void EnclosureView::InstanceAnimalFX(const engine::Template& fXFlies, const engine::Template& fXHeal) {
    for (std::size_t i = 0; i < animalParents.size(); ++i) {
        const auto found = animalViews.find(static_cast<int>(i));
        // Hidden slots get their effects too, so they have them when SetNumAnimals shows them
        // later.
        if (found != animalViews.end() && found->second) {
            found->second->SetAnimalFX(fXFlies, fXHeal);
        }
    }
}

void EnclosureView::OnZoomIn(zoo::AnimalKind /*animalKind*/) {
    // Marks already on screen go at the next FixedUpdate, which reads this flag.
    canShowExclamation = false;
}

void EnclosureView::OnZoomOut() {
    canShowExclamation = true;
}

void EnclosureView::FixedUpdate() {
    // Marks are hidden here too, so one left from the last animal does not stay over an empty pen.
    if (enclosedAnimalsCount == 0) {
        HideMark(Exclamation);
        HideMark(Skull);
        HideMark(Food);
        return;
    }

    // 4: every animal at 0.5 or more; 3: some below 0.5; 2: some below 0.3; 1: some at 0 or below.
    int level = 4;
    for (int i = 0; i < enclosedAnimalsCount; ++i) {
        const float h = GetAnimalHealth(i);
        // The order of the three checks lets one animal drop several levels at once: a health of 0
        // takes 4 to 3, then 2, then reports and ends at 1. Healths 0.4, 0.2 and 0 reach the same
        // level one animal at a time.
        if (level == 4 && h < 0.5F) {
            level = 3;
        }
        if (h < 0.3F && level >= 3) {
            level = 2;
        }
        // Only while the level is still 2 or more: at most one death report per enclosure and step.
        if (h <= 0 && level >= 2) {
            TrackAnimalDeath(i, false);
            level = 1;
        }
        SetAnimalHealth(i, h);
    }

    // While zoomed in, the else branch hides the marks whatever the level.
    if (enclosedAnimalsCount >= 1 && level <= 3 && canShowExclamation) {
        switch (level) {
        case 1:
            ShowMark(Skull);
            HideMark(Exclamation);
            HideMark(Food);
            break;
        case 2:
            ShowMark(Exclamation);
            HideMark(Skull);
            HideMark(Food);
            break;
        default:
            ShowMark(Food);
            HideMark(Skull);
            HideMark(Exclamation);
            break;
        }
    } else {
        HideMark(Exclamation);
        HideMark(Skull);
        HideMark(Food);
    }
}

void EnclosureView::OnFingerHeld(float movedPixels) {
    // Adds up path length, not distance from the start: 2 pixels out and 2 back make 4, which is
    // no tap.
    fingerMovement += movedPixels;
}

void EnclosureView::OnFingerLifted() {
    // Exactly 2 pixels still counts as a tap.
    const bool tapped = fingerMovement <= TapMovementPixels;
    // Every touch starts again from 0, also when the zoom below fails on a scene error.
    fingerMovement = 0;
    EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance;
    if (tapped && focus != nullptr && !focus->BlockEnclosureFocus()) {
        // Set before FocusIn, so the species is in place when the zoom begins.
        focus->chosenAnimalType = animalKind;
        focus->FocusIn();
        // The overlay is optional: without one the zoom still happens.
        if (CanvasOpenBoxView::Instance) {
            CanvasOpenBoxView::Instance->Opening();
        }
    }
}

// A steady condition must not restart its effect every step: a mark that is playing is left alone.
void EnclosureView::ShowMark(const engine::Ref<engine::FeedbackEffect>& mark) {
    if (!mark) {
        return;
    }
    mark->GetGameObject().SetActive(true);
    if (!mark->IsPlaying()) {
        mark->Reset();
        mark->Play();
    }
}

void EnclosureView::HideMark(const engine::Ref<engine::FeedbackEffect>& mark) {
    if (!mark) {
        return;
    }
    // Stopped before its object is switched off, so that ShowMark can start it afresh next time.
    if (mark->IsPlaying()) {
        mark->Stop();
    }
    mark->GetGameObject().SetActive(false);
}

} // namespace zoo
