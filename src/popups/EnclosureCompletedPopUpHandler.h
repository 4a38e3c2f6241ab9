#pragma once

#include "engine/scene/Object.h"
#include "popups/EnclosureCompletedView.h"
#include "popups/PopUpHandler.h"

namespace zoo {

class Animal;
class EnclosureData;

// Drives "EnclosureCompleted". A completion is recorded when an enclosure fills (OnEnclosureCompleted,
// which the controller hooks to every island) and shown later, once, when the enclosure popup next
// focuses a full enclosure.
class EnclosureCompletedPopUpHandler : public PopUpHandler<EnclosureCompletedPopUpHandler> {
public:
    // Names the popup "EnclosureCompleted".
    void PostAwake() override;
    // Shows the completion recorded last; called only by EnclosurePopUpHandler::ShowPopUp.
    void ShowPopUp() override;
    // Records the completion (species and enclosure) and marks it not shown; shows nothing.
    void OnEnclosureCompleted(EnclosureData& data);

    // Whether the completion recorded last has been shown; true before any completion.
    bool HasBeenShown() const { return shown; }

    EnclosureCompletedView* View() const { return view.Get(); }

private:
    engine::Ref<EnclosureCompletedView> view;
    const Animal* animal = nullptr;
    EnclosureData* enclosure = nullptr;
    bool shown = true;
};

} // namespace zoo
