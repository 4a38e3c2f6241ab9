/*
 * Places each child from the elapsed time and its index alone, so no motion state builds up
 * between frames. Enabling sets the time back to 0 and places the pieces at once, before the first
 * Update.
 */
#include "views/ConfettiView.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <numbers>

namespace zoo {

void ConfettiView::OnEnable() {
    elapsed = 0;
    Place();
}

void ConfettiView::Update() {
    elapsed += engine::Time::DeltaTime();
    Place();
}

void ConfettiView::Place() {
    const auto* area = GetGameObject().GetComponent<engine::RectTransform>();
    if (!area) {
        return;
    }
    const engine::Vector2 size = area->LocalRect().Size();
    const auto& children = GetTransform().Children();
    // Homes are read only when the number of children changes; reading them each frame would take
    // the sway for the home and let pieces wander.
    if (homes.size() != children.size()) {
        homes.clear();
        for (engine::Transform* child : children) {
            const auto* rect = child->GetGameObject().GetComponent<engine::RectTransform>();
            homes.push_back(rect ? rect->AnchoredPosition() : engine::Vector2{});
        }
    }
    constexpr float Tau = 2 * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* rect = children[i]->GetGameObject().GetComponent<engine::RectTransform>();
        if (!rect) {
            continue;
        }
        const float n = static_cast<float>(i);
        // Spread by the golden ratio: neighbouring pieces never fall in step.
        const float spread = std::fmod(n * 0.618034f, 1.0f);
        const float speed = 1 + 0.6f * spread;
        const float progress = std::fmod(elapsed * speed / fallSeconds + spread, 1.0f);
        // Runs from 30 above the top edge to 30 below the bottom: a height of 400 gives 230 down
        // to -230.
        const float y = size.y * 0.5f + 30 - progress * (size.y + 60);
        const float x = homes[i].x + 22 * std::sin(Tau * (elapsed * 0.7f + spread));
        rect->SetAnchoredPosition({x, y});
        // Swings between 1 and -1, so the piece narrows, then shows mirrored.
        const float flutter = std::cos(Tau * (elapsed * (1.2f + spread) + spread));
        children[i]->SetLocalScale({flutter, 1, 1});
    }
}

} // namespace zoo
