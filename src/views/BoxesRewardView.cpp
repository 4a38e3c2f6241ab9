/*
 * Finds the popup in the catalogue and the view inside it, writes the text and only then shows the
 * popup; a missing piece throws before anything is shown.
 */
#include "views/BoxesRewardView.h"

#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/TextLabel.h"

#include <stdexcept>

namespace zoo {

void BoxesRewardView::ShowReward(int added) {
    engine::Popup* popup = engine::PopupCatalogue::Current().Get("BoxesReward");
    if (popup == nullptr) {
        throw std::logic_error("the popup catalogue has no popup \"BoxesReward\"");
    }
    auto* view = popup->GetGameObject().GetComponentInChildren<BoxesRewardView>(true);
    if (view == nullptr) {
        throw std::logic_error("the popup \"BoxesReward\" has no BoxesRewardView");
    }
    // The text goes in before Show: without a body this throws, and the popup stays unshown
    // instead of appearing with stale text.
    view->SetAddedBoxes(added);
    popup->Show(false);
}

void BoxesRewardView::SetAddedBoxes(int added) {
    engine::TextLabel* label = body.Get();
    if (label == nullptr) {
        throw std::logic_error("BoxesRewardView \"" + GetGameObject().Name() + "\" has no body");
    }
    // A count of 0 or below means nothing was added; 1 has its own singular wording, and 2 or more
    // go through the format.
    if (added <= 0) {
        label->SetText("Your stock of boxes is already full.");
    } else if (added == 1) {
        label->SetText("1 box has been added to your stock.");
    } else {
        label->SetText(engine::Format("{0} boxes have been added to your stock.", added));
    }
}

} // namespace zoo
