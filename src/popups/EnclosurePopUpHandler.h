#pragma once

#include "engine/scene/Object.h"
#include "popups/EnclosurePopUpView.h"
#include "popups/PopUpHandler.h"

namespace zoo {

class Animal;
class EnclosureData;

// Drives "EnclosurePopUp": which species lives in the focused enclosure, its fun fact, the places
// taken and the animal's picture. It follows the model every frame while visible, and hands over once
// to the enclosure-completed popup when a completed enclosure is pending.
class EnclosurePopUpHandler : public PopUpHandler<EnclosurePopUpHandler> {
public:
    // Names the popup "EnclosurePopUp".
    void PostAwake() override;
    // Shows the popup for the camera focus's chosen species. Throws
    // PopUpNotFoundError without a popup, std::logic_error when it carries no EnclosurePopUpView, and
    // what Game::GetAnimal throws for a species without descriptor.
    void ShowPopUp() override;
    // Name, fun fact and occupancy of the enclosure shown; nothing before the first show.
    void UpdateView();

    // While the popup is live and visible, UpdateView.
    void Update() override;

    // The view of the current popup instance and what it shows; empty before the first show.
    EnclosurePopUpView* View() const { return view.Get(); }
    const Animal* ShownAnimal() const { return animal; }
    EnclosureData* ShownEnclosure() const { return enclosure; }

private:
    engine::Ref<EnclosurePopUpView> view;
    // Owned by the game controller for the life of the scene.
    const Animal* animal = nullptr;
    // Owned by the game state for the life of the scene.
    EnclosureData* enclosure = nullptr;
};

} // namespace zoo
