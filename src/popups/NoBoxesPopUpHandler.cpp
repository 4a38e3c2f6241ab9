/*
 * Shows the out-of-boxes popup with a countdown, and swaps it for the offer wall when its button
 * is clicked.
 */
#include "popups/NoBoxesPopUpHandler.h"

#include "services/OfferWallPopUpHandler.h"

#include <stdexcept>

namespace zoo {

void NoBoxesPopUpHandler::PostAwake() {
    PopUpName = "NoBoxes";
}

void NoBoxesPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    if (!view) {
        view = &ViewOnPopUp<NoBoxesView>("NoBoxesView");
    }
}

void NoBoxesPopUpHandler::ShowPopUp(engine::DateTime time) {
    // This show comes first because it fills view, or throws when the popup or its view is
    // missing; the assignments below need it.
    ShowPopUp();
    view->finalTime = time;
    // Assigned, not added: showing again replaces the action.
    view->OnButtonClicked = [this] { GoToOfferWall(); };
}

void NoBoxesPopUpHandler::GoToOfferWall() {
    HidePopUp();
    if (OfferWallPopUpHandler::Instance == nullptr) {
        throw std::logic_error("NoBoxesPopUpHandler: the scene has no OfferWallPopUpHandler");
    }
    OfferWallPopUpHandler::Instance->ShowPopUp();
}

} // namespace zoo
