/*
 * Follows each finger from its press to its release and passes its movement to the Selectable it
 * landed on. Presses and moves only update the held map; Update then turns the change since the
 * last report into one OnFingerHeld per finger and frame. A release sends whatever movement is
 * left and then the lift. Adding an entry increments its target's selectingFingers, and the code
 * that erases entries decrements it if the target still exists, so any new way of dropping an
 * entry has to do the same.
 */
#include "engine/input/TouchSelection.h"

#include "engine/input/Selectable.h"
#include "engine/input/SelectionCollider.h"
#include "engine/input/WorldPointer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <vector>

namespace engine {

SelectionCollider* TouchSelection::Pick(Vector2 screen, const Camera* camera) const {
    if (!camera) {
        camera = Camera::Main();
    }
    if (!camera) {
        return nullptr;
    }
    const Ray ray = camera->ScreenPointToRay(screen);
    SelectionCollider* nearest = nullptr;
    float nearestDistance = 0;
    for (SelectionCollider* collider : GetScene().FindObjectsOfType<SelectionCollider>()) {
        if (!collider->IsActiveAndEnabled()) {
            continue;
        }
        // The optional is tested rather than its value, because 0 is a valid hit distance. The
        // strict comparison keeps the first collider found when two are equally near.
        if (const auto distance = collider->Raycast(ray);
            distance && (!nearest || *distance < nearestDistance)) {
            nearest = collider;
            nearestDistance = *distance;
        }
    }
    return nearest;
}

Selectable* TouchSelection::SelectedBy(int fingerId) const {
    const auto it = held.find(fingerId);
    return it == held.end() ? nullptr : it->second.target.Get();
}

void TouchSelection::OnEnable() {
    Connect();
}

// The counts are given back without raising a lift. Since the map is emptied, a finger still down
// after re-enabling is ignored until it presses again.
void TouchSelection::OnDisable() {
    pressed.Disconnect();
    moved.Disconnect();
    released.Disconnect();
    pointer.Reset();
    for (auto& [finger, entry] : held) {
        if (Selectable* target = entry.target.Get()) {
            --target->selectingFingers;
        }
    }
    held.clear();
}

void TouchSelection::Connect() {
    WorldPointer* found = WorldPointer::Of(GetScene());
    if (!found) {
        found = &GetGameObject().AddComponent<WorldPointer>();
    }
    pointer = found;
    // The handlers capture this, so the connections live in members and end with the component at
    // the latest.
    pressed = found->Pressed.AddScoped([this](int finger, Vector2 screen) { OnPressed(finger, screen); });
    moved = found->Moved.AddScoped([this](int finger, Vector2 screen) { OnMoved(finger, screen); });
    released = found->Released.AddScoped([this](int finger, Vector2 screen) { OnReleased(finger, screen); });
}

void TouchSelection::OnPressed(int fingerId, Vector2 screen) {
    SelectionCollider* hit = Pick(screen);
    if (!hit) {
        return;
    }
    // Only the nearest collider is considered: one without an enabled Selectable blocks those
    // behind it.
    Selectable* target = hit->GetGameObject().GetComponentInParent<Selectable>();
    if (!target || !target->IsActiveAndEnabled()) {
        return;
    }
    ++target->selectingFingers;
    // Both positions start at the press, so a finger that has not moved yet reports a zero delta.
    held[fingerId] = Held{target, screen, screen};
}

void TouchSelection::OnMoved(int fingerId, Vector2 screen) {
    if (const auto it = held.find(fingerId); it != held.end()) {
        it->second.current = screen;
    }
}

void TouchSelection::OnReleased(int fingerId, Vector2 screen) {
    const auto it = held.find(fingerId);
    if (it == held.end()) {
        return;
    }
    // The entry is copied and erased before any listener runs, so SelectedBy already returns
    // nullptr for this finger and listeners cannot invalidate the iterator.
    const Held entry = it->second;
    held.erase(it);
    Selectable* target = entry.target.Get();
    if (!target) {
        return;
    }
    --target->selectingFingers;
    // The lift may come with movement no frame has reported yet.
    if (screen != entry.lastReported) {
        // Last reported at (10, 5) and lifted at (14, 5), this raises (4, 0).
        target->OnFingerHeld.Raise(screen - entry.lastReported);
    }
    // Looked up again because a listener of the event above may have destroyed the target.
    if (Selectable* still = entry.target.Get()) {
        still->OnFingerLifted.Raise();
    }
}

void TouchSelection::Update() {
    if (!pointer) {
        // The scene's pointer went away (its object was destroyed): find or make another.
        pressed.Disconnect();
        moved.Disconnect();
        released.Disconnect();
        Connect();
    }
    struct Report {
        Ref<Selectable> target;
        Vector2 delta;
    };
    std::vector<Report> reports;
    for (auto it = held.begin(); it != held.end();) {
        Selectable* target = it->second.target.Get();
        if (!target || !target->IsActiveAndEnabled()) {
            // Destroyed or switched off while held: it stops hearing from this finger.
            if (target) {
                --target->selectingFingers;
            }
            it = held.erase(it);
            continue;
        }
        // Several moves within a frame merge: x going 10, 13, 18 yields one delta of 8. A resting
        // finger still reports zero each frame.
        reports.push_back({target, it->second.current - it->second.lastReported});
        it->second.lastReported = it->second.current;
        ++it;
    }
    // Raised after the bookkeeping, so listeners may destroy things or switch this component off.
    for (const Report& report : reports) {
        // A listener called earlier in this loop may have destroyed this target, hence the fresh
        // lookup.
        if (Selectable* target = report.target.Get()) {
            target->OnFingerHeld.Raise(report.delta);
        }
    }
}

} // namespace engine
