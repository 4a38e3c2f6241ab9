/*
 * Wires a button to leave the focused enclosure: a click hides the completion popup, then asks the
 * camera to focus out, and LateUpdate matches the button's visibility to the focus state.
 */
#include "views/LeaveControl.h"

#include "flow/EnclosureCameraHandler.h"
#include "popups/EnclosureCompletedPopUpHandler.h"

namespace zoo {

void LeaveControl::Start() {
    if (button) {
        click = button->OnClick.AddScoped([] {
            // The completion card belongs to the enclosure the player leaves.
            if (EnclosureCompletedPopUpHandler::Instance) {
                EnclosureCompletedPopUpHandler::Instance->HidePopUp();
            }
            if (EnclosureCameraHandler::Instance) {
                EnclosureCameraHandler::Instance->FocusOut();
            }
        });
    }
}

void LeaveControl::LateUpdate() {
    if (!button) {
        return;
    }
    // A missing focus handler counts as unfocused, and the object is switched only when its state
    // differs.
    const bool focused = EnclosureCameraHandler::Instance && EnclosureCameraHandler::Instance->IsFocused();
    if (button->GetGameObject().ActiveSelf() != focused) {
        button->GetGameObject().SetActive(focused);
    }
}

} // namespace zoo
