/*
 * Forwards a tap on the box button to OnButtonClick, through a connection held by the view.
 */
#include "views/BoxQueueView.h"

#include "services/Analytics.h"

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

} // namespace zoo
