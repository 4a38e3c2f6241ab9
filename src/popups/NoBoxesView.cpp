/*
 * Counts down to finalTime in fixed updates and hides the enclosing popup once that time is
 * reached. A click calls whatever OnButtonClicked holds at that moment, so the action can be
 * replaced without joining the button again.
 */
#include "popups/NoBoxesView.h"

#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"

namespace zoo {

void NoBoxesView::Start() {
    uiPopUp = GetGameObject().GetComponentInParent<engine::Popup>();
    if (button) {
        buttonClick = button->OnClick.AddScoped([this] {
            if (OnButtonClicked) {
                OnButtonClicked();
            }
        });
    }
}

void NoBoxesView::FixedUpdate() {
    const engine::TimeSpan remaining = finalTime - engine::Clock::Now();
    if (remaining > engine::TimeSpan::Zero()) {
        if (countdownText) {
            // Only the hours part: a wait of 1 day and 2 hours reads 02:00:00.
            countdownText->SetText(engine::Format("{0:hh\\:mm\\:ss}", remaining));
        }
    } else if (uiPopUp && !uiPopUp->IsHidden() && !uiPopUp->IsHiding()) {
        // The IsHiding check above keeps later updates from asking again while the hide is under
        // way.
        uiPopUp->Hide(false);
    }
}

} // namespace zoo
