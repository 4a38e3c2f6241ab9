/*
 * Names its popup and relies on the base for showing.
 */
#include "popups/NoVideoPopUpHandler.h"

namespace zoo {

void NoVideoPopUpHandler::PostAwake() {
    PopUpName = "NoVideos";
}

void NoVideoPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
}

} // namespace zoo
