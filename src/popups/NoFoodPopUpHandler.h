#pragma once

#include "popups/PopUpHandler.h"

namespace zoo {

// Drives "NoFood", shown when the player tries to feed without food; it closes through its own controls.
class NoFoodPopUpHandler : public PopUpHandler<NoFoodPopUpHandler> {
public:
    void PostAwake() override;
    void ShowPopUp() override;
};

} // namespace zoo
