#pragma once

#include "engine/base/DateTime.h"
#include "engine/scene/Object.h"
#include "popups/NoBoxesView.h"
#include "popups/PopUpHandler.h"

namespace zoo {

// Drives "NoBoxes": the countdown to the next refill, with a way to the offer wall.
class NoBoxesPopUpHandler : public PopUpHandler<NoBoxesPopUpHandler> {
public:
    // Names the popup "NoBoxes".
    void PostAwake() override;
    // The base show; the view is fetched again only when the one held is missing.
    void ShowPopUp() override;
    // The show the game controller uses: counts down to `time` (the model's FillUpTime) and sets the
    // button to GoToOfferWall, replacing what was assigned before.
    void ShowPopUp(engine::DateTime time);
    // Hides this popup and shows the offer wall.
    void GoToOfferWall();

    NoBoxesView* View() const { return view.Get(); }

private:
    engine::Ref<NoBoxesView> view;
};

} // namespace zoo
