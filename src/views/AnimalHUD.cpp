#include "views/AnimalHUD.h"

#include "engine/scene/GameObject.h"

namespace zoo {

void AnimalHUD::SetProgress(float v) {
    if (image) {
        image->SetFillAmount(v);
        if (engine::GameObject* bar = image->GetGameObject().ParentObject()) {
            bar->SetActive(true);
        }
    }
    const auto setShown = [](const engine::Ref<engine::Button>& button, bool shown) {
        if (button) {
            button->GetGameObject().SetActive(shown);
        }
    };
    if (v <= 0) {
        setShown(healButton, true);
        setShown(feedButton, false);
    } else {
        setShown(feedButton, true);
        if (feedButton) {
            // A full animal (more than 23 of its 24 hours left, as the model rounds) cannot be fed.
            feedButton->SetInteractable(v != 1.0F);
        }
        setShown(healButton, false);
    }
}

} // namespace zoo
