#include "views/IslandArrowsView.h"

#include "flow/LookAround.h"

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
            clicks.push_back(button->OnClick.AddScoped([step] {
                if (LookAround::Instance) {
                    LookAround::Instance->Step(step);
                }
            }));
        }
    }
}

bool IslandArrowsView::CareThatWay(int direction) const {
    const LookAround* look = LookAround::Instance;
    if (!look) {
        return false;
    }
    for (int island = look->ViewedIsland() + direction; island >= 0 && island <= look->HomeIsland();
         island += direction) {
        if (NeedsCare(island)) {
            return true;
        }
    }
    return false;
}

void IslandArrowsView::LateUpdate() {
    const LookAround* look = LookAround::Instance;
    const bool left = look && look->CanStep(-1);
    const bool right = look && look->CanStep(1);
    Show(leftButton ? &leftButton->GetGameObject() : nullptr, left);
    Show(rightButton ? &rightButton->GetGameObject() : nullptr, right);
    Show(leftBadge.Get(), left && CareThatWay(-1));
    Show(rightBadge.Get(), right && CareThatWay(1));
}

} // namespace zoo
