/*
 * Passes the button's click on as OnButtonClick and mirrors its held state to the animator.
 */
#include "views/BoxQueueView.h"

#include "analytics/Analytics.h"

namespace zoo {

void BoxQueueView::BoxClicked() {
    Analytics::TrackOpenBoxClicked();
    OnButtonClick.Raise();
}

void BoxQueueView::Awake() {
    if (button) {
        buttonClick = button->OnClick.AddScoped([this] { OnButtonClick.Raise(); });
    }
}

void BoxQueueView::Update() {
    // Written only when the two differ; the animator's own bool serves as the remembered state.
    if (pressedLook && button && button->IsPressed() != pressedLook->GetBool("Pressed")) {
        pressedLook->SetBool("Pressed", button->IsPressed());
    }
}

} // namespace zoo
