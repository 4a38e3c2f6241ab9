#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Object.h"
#include "popups/FeedAnimalsView.h"
#include "popups/PopUpHandler.h"

namespace zoo {

class Animal;

// Drives "FeedAnimals", shown when normal play begins and some animal had no health left at start.
class FeedAnimalsPopUpHandler : public PopUpHandler<FeedAnimalsPopUpHandler> {
public:
    // Raised when the popup's button is clicked; the game controller subscribes once at start.
    engine::Event<> OnButtonClick;

    // Names the popup "FeedAnimals".
    void PostAwake() override;
    // The base show, then the view of the popup instance, to whose click a relay to OnButtonClick is
    // added. Each view instance gets one relay: the catalogue may keep a hidden popup, and a relay
    // added on every show would then raise OnButtonClick once per earlier show.
    void ShowPopUp() override;
    // Renders the hungry animal into the popup's picture, then shows the popup.
    void ShowPopUp(const Animal& hungryAnimal);

    FeedAnimalsView* View() const { return view.Get(); }

private:
    engine::Ref<FeedAnimalsView> view;
    // The view that carries the relay, and the relay itself (it ends with this handler).
    engine::Ref<FeedAnimalsView> relayedView;
    engine::ScopedConnection relay;
};

} // namespace zoo
