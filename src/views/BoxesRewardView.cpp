#include "views/BoxesRewardView.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Popup.h"
#include "engine/PopupCatalogue.h"
#include "engine/TextLabel.h"
#include "engine/Transform.h"

#include <stdexcept>

namespace zoo {

void BoxesRewardView::ShowReward(int added) {
    engine::Popup* popup = engine::PopupCatalogue::Current().Get("BoxesReward");
    if (popup == nullptr) {
        throw std::logic_error("the popup catalogue has no popup \"BoxesReward\"");
    }
    if (auto* view = popup->GetGameObject().GetComponentInChildren<BoxesRewardView>(true)) {
        view->SetAddedBoxes(added);
    } else {
        engine::Log::Warning("popup \"BoxesReward\" carries no BoxesRewardView to tell the boxes added");
    }
    popup->Show(false);
}

void BoxesRewardView::SetAddedBoxes(int added) {
    engine::Transform* body = GetGameObject().GetTransform().FindDeep("Body");
    auto* label = body ? body->GetGameObject().GetComponent<engine::TextLabel>() : nullptr;
    if (label == nullptr) {
        engine::Log::Warning("popup \"BoxesReward\" has no text label \"Body\" to tell the boxes added");
        return;
    }
    if (added <= 0) {
        label->SetText("Your stock of boxes is already full.");
    } else if (added == 1) {
        label->SetText("1 box has been added to your stock.");
    } else {
        label->SetText(engine::Format("{0} boxes have been added to your stock.", added));
    }
}

} // namespace zoo
