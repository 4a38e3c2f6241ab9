/*
 * Polls the connected callbacks after each frame's updates to show or hide both arrows and their
 * badges, and passes arrow clicks on to Step. A badge needs its own arrow shown as well as care
 * that way.
 */
#include "views/IslandArrowsView.h"

#include <utility>

namespace zoo {

namespace {

void Show(engine::GameObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) {
        object->SetActive(shown);
    }
}

} // namespace

void IslandArrowsView::Start() {
    for (const auto& [button, direction] : {std::pair{leftButton, -1}, std::pair{rightButton, 1}}) {
        if (button) {
            const int step = direction;
            clicks.push_back(button->OnClick.AddScoped([this, step] { Step(step); }));
        }
    }
}

bool IslandArrowsView::CareThatWay(int direction) const {
    const int home = HomeIsland();
    // Starts beside the viewed island and walks outwards: viewing 1 with home 3, direction 1
    // checks 2 and 3, direction -1 checks only 0.
    for (int island = ViewedIsland() + direction; island >= 0 && island <= home; island += direction) {
        if (NeedsCare(island)) {
            return true;
        }
    }
    return false;
}

void IslandArrowsView::LateUpdate() {
    const bool left = CanStep(-1);
    const bool right = CanStep(1);
    Show(leftButton ? &leftButton->GetGameObject() : nullptr, left);
    Show(rightButton ? &rightButton->GetGameObject() : nullptr, right);
    Show(leftBadge.Get(), left && CareThatWay(-1));
    Show(rightBadge.Get(), right && CareThatWay(1));
}

} // namespace zoo
