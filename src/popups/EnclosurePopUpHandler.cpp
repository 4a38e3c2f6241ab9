/*
 * Fills the enclosure popup for the species the camera focus has chosen. ShowPopUp looks up the
 * view, animal and enclosure and keeps them, and Update writes from these three while the popup is
 * visible, so the numbers follow the game.
 */
#include "popups/EnclosurePopUpHandler.h"

#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "state/Animal.h"
#include "state/EnclosureData.h"

#include <stdexcept>

namespace zoo {

void EnclosurePopUpHandler::PostAwake() {
    PopUpName = "EnclosurePopUp";
}

void EnclosurePopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<EnclosurePopUpView>("EnclosurePopUpView");
    if (!EnclosureCameraHandler::Instance) {
        throw std::logic_error("EnclosurePopUpHandler: no camera focus in the scene to say which enclosure");
    }
    animal = &Game::GetAnimal(EnclosureCameraHandler::Instance->ChosenAnimal());
    enclosure = Game::GetEnclosureData(animal->AnimalKind());
    AnimalRenderer::RenderAnimal(*animal);
    UpdateView();

    EnclosureCompletedPopUpHandler* completed = EnclosureCompletedPopUpHandler::Instance.Get();
    // Hands over only for a full enclosure, say 5 of 5, with a completion still unshown. This
    // popup is hidden before the other opens, and that ShowPopUp marks the completion shown, so
    // the next visit stays here.
    if (enclosure && enclosure->NumAnimals() == enclosure->MaxNumAnimals() && completed &&
        !completed->HasBeenShown()) {
        HidePopUp();
        completed->ShowPopUp();
    }
}

void EnclosurePopUpHandler::UpdateView() {
    if (!view || !animal || !enclosure) {
        return;
    }
    view->SetText(animal->Name(), animal->Description());
    view->SetProgress(enclosure->NumAnimals(), enclosure->MaxNumAnimals());
}

void EnclosurePopUpHandler::Update() {
    if (engine::Popup* live = LivePopUp(); live && live->IsVisible()) {
        UpdateView();
    }
}

} // namespace zoo
