/*
 * Passes the button's click on as the view's own event.
 */
#include "popups/FeedAnimalsView.h"

namespace zoo {

void FeedAnimalsView::Start() {
    if (Button) {
        buttonClick = Button->OnClick.AddScoped([this] { OnButtonClick.Raise(); });
    }
}

} // namespace zoo
