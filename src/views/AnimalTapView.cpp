#include "views/AnimalTapView.h"

#include "cues/SoundCues.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/math/Ray.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "views/AnimalView.h"

#include <optional>

namespace zoo {

namespace {
// A finger that moved further than this, in pixels, dragged the view instead of tapping.
constexpr float TapSlop = 10;

// How far along the ray it passes nearest to the point, when it passes within `radius`.
std::optional<float> Hit(const engine::Ray& ray, engine::Vector3 centre, float radius) {
    const engine::Vector3 to = centre - ray.Origin;
    const float along = engine::Vector3::Dot(to, ray.Direction);
    if (along < 0) {
        return std::nullopt;
    }
    const engine::Vector3 nearest = ray.Origin + ray.Direction * along;
    return (centre - nearest).Magnitude() <= radius ? std::optional<float>(along) : std::nullopt;
}
} // namespace

void AnimalTapView::Start() {
    engine::Input* input = engine::Input::Of(GetScene());
    if (!input) {
        return;
    }
    connections.push_back(input->FingerPressed.AddScoped(
        [this](int finger, engine::Vector2 screen) { Pressed(finger, screen); }));
    connections.push_back(input->FingerReleased.AddScoped(
        [this](int finger, engine::Vector2 screen) { Released(finger, screen); }));
}

void AnimalTapView::Pressed(int finger, engine::Vector2 screen) {
    // A press on the screen's controls is theirs alone.
    if (engine::PointerRouter::Raycast(GetScene(), screen).Element == nullptr) {
        presses[finger] = screen;
    }
}

void AnimalTapView::Released(int finger, engine::Vector2 screen) {
    const auto found = presses.find(finger);
    if (found == presses.end()) {
        return;
    }
    const engine::Vector2 moved = screen - found->second;
    presses.erase(found);
    if (moved.Magnitude() > TapSlop) {
        return;
    }
    if (AnimalView* animal = AnimalAt(screen)) {
        animal->OnTapped();
        SoundCues::Play(SoundCues::Tap);
    }
}

AnimalView* AnimalTapView::AnimalAt(engine::Vector2 screen) const {
    if (!camera) {
        return nullptr;
    }
    const engine::Ray ray = camera->ScreenPointToRay(screen);
    AnimalView* nearest = nullptr;
    float nearestAlong = 0;
    for (AnimalView* view : GetScene().FindObjectsOfType<AnimalView>()) {
        if (!view->GetGameObject().ActiveInHierarchy() || !view->HudAnchor()) {
            continue;
        }
        // The figure as a ball from its feet to the bar's anchor above its head.
        const engine::Vector3 feet = view->GetTransform().Position();
        const engine::Vector3 top = view->HudAnchor()->Position();
        const float radius = (top - feet).Magnitude() * 0.45F;
        const auto along = Hit(ray, (feet + top) * 0.5F, radius);
        if (along && (!nearest || *along < nearestAlong)) {
            nearest = view;
            nearestAlong = *along;
        }
    }
    return nearest;
}

} // namespace zoo
