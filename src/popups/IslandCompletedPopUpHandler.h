#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Object.h"
#include "popups/IslandCompleteView.h"
#include "popups/PopUpHandler.h"

namespace zoo {

// Drives "IslandCompleted", shown at the end of the island-finished camera sequence; its button moves
// the game on to the next island.
class IslandCompletedPopUpHandler : public PopUpHandler<IslandCompletedPopUpHandler> {
public:
    // Raised when the player moves on to the next island.
    engine::Event<> OnNextIsland;

    // Names the popup "IslandCompleted".
    void PostAwake() override;
    // The base show, then NextLevel joins the click of the view's button. Each view instance is
    // joined once: the catalogue may keep a hidden popup, and a listener added on every show would
    // then move on once per earlier show.
    void ShowPopUp() override;
    // Hides the popup, logs "WorldUnlocked" and raises OnNextIsland.
    void NextLevel();
    // Shows the popup; no game code calls it.
    void OnIslandFinished();

    IslandCompleteView* View() const { return view.Get(); }

private:
    engine::Ref<IslandCompleteView> view;
    // The view whose button NextLevel is joined to, and that listener (it ends with this handler).
    engine::Ref<IslandCompleteView> joinedView;
    engine::ScopedConnection buttonClick;
};

} // namespace zoo
