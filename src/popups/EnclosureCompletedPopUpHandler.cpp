/*
 * Remembers the enclosure completed last and congratulates the player on it when the popup is
 * shown. OnEnclosureCompleted stores pointers to the species and the enclosure and clears the
 * shown flag. ShowPopUp sets the flag again, plays the sound, fills the labels and has
 * AnimalRenderer place the model. A second completion before the show replaces the first.
 */
#include "popups/EnclosureCompletedPopUpHandler.h"

#include "cues/SoundCues.h"
#include "engine/base/Format.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "state/Animal.h"
#include "state/EnclosureData.h"

#include <string>

namespace zoo {

namespace {
// Invariant-culture case mapping of the ASCII letters; other characters are kept.
std::string ToUpperInvariant(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            // For 'd' the offset from 'a' is 3, and 'A' plus 3 is 'D'.
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string ToLowerInvariant(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}
} // namespace

void EnclosureCompletedPopUpHandler::PostAwake() {
    PopUpName = "EnclosureCompleted";
}

void EnclosureCompletedPopUpHandler::OnEnclosureCompleted(EnclosureData& data) {
    // Looked up first: if GetAnimal throws for a species without descriptor, the completion
    // recorded before stays as it was.
    animal = &Game::GetAnimal(data.AnimalKind());
    enclosure = &data;
    shown = false;
}

void EnclosureCompletedPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<EnclosureCompletedView>("EnclosureCompletedView");
    shown = true;
    if (!animal || !enclosure) {
        return; // no completion recorded in this run: nothing to congratulate on
    }
    SoundCues::Play(SoundCues::Complete);
    if (view->Amount) {
        // The counts are read at the time of the show, not when the completion was recorded.
        view->Amount->SetText(engine::Format("{0}/{1}", enclosure->NumAnimals(), enclosure->MaxNumAnimals()));
    }
    if (view->AnimalEnclosure) {
        view->AnimalEnclosure->SetText(ToUpperInvariant(animal->Name()) + "\nENCLOSURE");
    }
    if (view->Description) {
        // The asset's own object name, not the display name.
        view->Description->SetText(
            engine::Format("You have completed the {0} enclosure!", ToLowerInvariant(animal->ObjectName())));
    }
    AnimalRenderer::RenderAnimal(*animal);
}

} // namespace zoo
