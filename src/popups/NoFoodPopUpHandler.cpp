/*
 * Names its popup and leaves showing to the base handler.
 */
#include "popups/NoFoodPopUpHandler.h"

namespace zoo {

void NoFoodPopUpHandler::PostAwake() {
    PopUpName = "NoFood";
}

void NoFoodPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
}

} // namespace zoo
