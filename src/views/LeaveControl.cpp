/*
 * Polls IsInEnclosure in LateUpdate and switches the button's object only when its state differs;
 * a click calls Leave.
 */
#include "views/LeaveControl.h"

namespace zoo {

void LeaveControl::Start() {
    if (button) {
        click = button->OnClick.AddScoped([this] { Leave(); });
    }
}

void LeaveControl::LateUpdate() {
    if (!button) {
        return;
    }
    const bool focused = IsInEnclosure();
    if (button->GetGameObject().ActiveSelf() != focused) {
        button->GetGameObject().SetActive(focused);
    }
}

} // namespace zoo
