#include "popups/FeedAnimalsPopUpHandler.h"

namespace zoo {

void FeedAnimalsPopUpHandler::PostAwake() {
    PopUpName = "FeedAnimals";
}

void FeedAnimalsPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<FeedAnimalsView>("FeedAnimalsView");
    // The relay lives on the view's event; it reaches this handler only while the handler lives.
    engine::Ref<FeedAnimalsPopUpHandler> self = this;
    view->OnButtonClick.Add([self] {
        if (self) {
            self->OnButtonClick.Raise();
        }
    });
}

} // namespace zoo
