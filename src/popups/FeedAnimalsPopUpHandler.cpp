/*
 * Shows the feeding popup and relays its view's click to the handler's own event, so subscribers
 * need not follow a change of view instance.
 */
#include "popups/FeedAnimalsPopUpHandler.h"

#include "popups/AnimalRenderer.h"

namespace zoo {

void FeedAnimalsPopUpHandler::PostAwake() {
    PopUpName = "FeedAnimals";
}

void FeedAnimalsPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<FeedAnimalsView>("FeedAnimalsView");
    if (view != relayedView) {
        relay = view->OnButtonClick.AddScoped([this] { OnButtonClick.Raise(); });
        relayedView = view;
    }
}

void FeedAnimalsPopUpHandler::ShowPopUp(const Animal& hungryAnimal) {
    AnimalRenderer::RenderAnimal(hungryAnimal);
    ShowPopUp();
}

} // namespace zoo
