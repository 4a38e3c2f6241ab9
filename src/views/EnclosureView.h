#pragma once

#include "engine/anim/FeedbackEffect.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/scene/VirtualCamera.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace zoo {

class AnimalView;

// The scene view of one enclosure: one AnimalView per slot, as many animals shown as the model holds,
// each animal's health pushed to its view every fixed step, one condition mark for the worst health
// (food sign, exclamation mark, skull), deaths reported, a tap turned into a zoom request, and the feed
// and heal requests of its animals forwarded. It never reads the model: the game controller wires it.
class EnclosureView : public engine::Component {
public:
    // One per animal slot, in slot order; set in the scene; each carries the slot's animal model.
    std::vector<engine::Ref<engine::Transform>> animalParents;
    // Number of enclosed animals, from the last SetNumAnimals.
    int enclosedAnimalsCount = 0;
    // The species of this enclosure; set in the scene.
    zoo::AnimalKind animalKind = zoo::AnimalKind::Zebra;
    // The three condition marks, each on its own object.
    engine::Ref<engine::FeedbackEffect> Exclamation;
    engine::Ref<engine::FeedbackEffect> Skull;
    engine::Ref<engine::FeedbackEffect> Food;

    // The player asked to feed / heal the animal of a slot.
    engine::Event<zoo::AnimalKind, int> OnAnimalFeeded;
    engine::Event<zoo::AnimalKind, int> OnAnimalHealed;
    // Health source (slot index -> fraction of a full life); until wired every slot is full.
    std::function<float(int)> GetAnimalHealth = [](int) { return 1.0F; };
    // Death report (slot index, on-load flag); until wired it does nothing.
    std::function<void(int, bool)> TrackAnimalDeath = [](int, bool) {};

    // The close-up camera, found on creation; nullptr without one.
    engine::VirtualCamera* Camera() const { return camera.Get(); }
    zoo::AnimalKind AnimalKind() const { return animalKind; }

    // The slot's view; a slot that does not exist throws std::out_of_range (a caller error).
    AnimalView& GetAnimalView(int index) const;
    // Shows the slots in the set; more members than slots logs "Trying to add too many animals".
    void SetNumAnimals(const std::set<std::int32_t>& enclosedAnimals);
    // Passes the health to the slot's view, if the slot has one.
    void SetAnimalHealth(int index, float health);
    // Every slot view creates its flies and heal effects from the two templates.
    void InstanceAnimalFX(const engine::Template& fXFlies, const engine::Template& fXHeal);
    // Camera focus: marks hidden while zoomed into any enclosure, back after the zoom-out.
    void OnZoomIn(zoo::AnimalKind animalKind);
    void OnZoomOut();

    bool CanShowExclamation() const { return canShowExclamation; }
    // Pixels the selecting finger has moved since it touched the enclosure.
    float FingerMovement() const { return fingerMovement; }

    // Listens to touch selection, finds the camera, creates the slot views, hides the exclamation mark.
    void Awake() override;
    // The health scan, the death report and the condition mark.
    void FixedUpdate() override;

private:
    void OnFingerHeld(float movedPixels);
    void OnFingerLifted();
    static void ShowMark(const engine::Ref<engine::FeedbackEffect>& mark);
    static void HideMark(const engine::Ref<engine::FeedbackEffect>& mark);

    engine::Ref<engine::VirtualCamera> camera;
    float fingerMovement = 0;
    std::map<int, engine::Ref<AnimalView>> animalViews;
    bool canShowExclamation = true;
    std::vector<engine::ScopedConnection> connections;
};

} // namespace zoo
