#pragma once

#include "popups/PopUpHandler.h"

namespace zoo {

// Drives "NoVideos", shown when a rewarded video failed; it closes through its own controls.
class NoVideoPopUpHandler : public PopUpHandler<NoVideoPopUpHandler> {
public:
    void PostAwake() override;
    void ShowPopUp() override;
};

} // namespace zoo
