/*
 * Queues finger, key and text input, then raises it as events once per frame. Two views of the
 * fingers are kept: downAfterQueue changes as calls are made and decides whether a call is legal,
 * while delivered changes as events go out and answers queries. Awake must have run before
 * anything is delivered, since it hooks Deliver to the scene's BeforeFrame.
 */
#include "engine/input/Input.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

Input* Input::Of(const Scene& scene) {
    return scene.FindObjectOfType<Input>();
}

void Input::Awake() {
    frameConnection = GetScene().BeforeFrame.AddScoped([this] { Deliver(); });
}

void Input::CheckFinger(int fingerId, Vector2 screen, const char* action) const {
    const std::string who = "input: " + std::string(action) + " finger " + std::to_string(fingerId);
    if (fingerId < 0) {
        throw std::invalid_argument(who + ": finger ids are 0 or more");
    }
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        throw std::invalid_argument(who + ": the position is not a finite number");
    }
}

void Input::PressFinger(int fingerId, Vector2 screen) {
    CheckFinger(fingerId, screen, "press");
    // The set is updated at call time, not at delivery, so a second press in the same frame is
    // caught. A rejected call leaves the queue untouched.
    if (!downAfterQueue.insert(fingerId).second) {
        throw std::invalid_argument("input: press finger " + std::to_string(fingerId) +
                                    ": it is already down");
    }
    queue.push_back({Kind::Press, fingerId, screen, {}, {}});
}

void Input::MoveFinger(int fingerId, Vector2 screen) {
    CheckFinger(fingerId, screen, "move");
    if (!downAfterQueue.contains(fingerId)) {
        throw std::invalid_argument("input: move finger " + std::to_string(fingerId) + ": it is not down");
    }
    queue.push_back({Kind::Move, fingerId, screen, {}, {}});
}

void Input::ReleaseFinger(int fingerId, Vector2 screen) {
    CheckFinger(fingerId, screen, "release");
    // Erasing now lets the same finger be pressed again before the next frame, so press, release,
    // press can all wait in one queue.
    if (downAfterQueue.erase(fingerId) == 0) {
        throw std::invalid_argument("input: release finger " + std::to_string(fingerId) + ": it is not down");
    }
    queue.push_back({Kind::Release, fingerId, screen, {}, {}});
}

void Input::PressKey(Key key) {
    queue.push_back({Kind::KeyDown, 0, {}, key, {}});
}

void Input::EnterText(std::string utf8) {
    if (!utf8.empty()) {
        // Key::Enter is just a filler here; the key is read for KeyDown events alone.
        queue.push_back({Kind::Text, 0, {}, Key::Enter, std::move(utf8)});
    }
}

std::optional<Vector2> Input::FingerPosition(int fingerId) const {
    auto it = delivered.find(fingerId);
    return it == delivered.end() ? std::nullopt : std::optional<Vector2>(it->second);
}

void Input::Deliver() {
    if (queue.empty() || !IsActiveAndEnabled()) {
        return;
    }
    std::vector<Queued> events;
    // Listeners may queue more input while this loop runs. Swapping keeps that from invalidating
    // the iteration and leaves the new events in the emptied queue.
    events.swap(queue);
    for (const Queued& event : events) {
        // One failing listener ends its own event only; the fingers behind it still arrive.
        try {
            DeliverOne(event);
        } catch (const std::exception& e) {
            Log::Error(std::string("Input event failed: ") + e.what());
        }
    }
}

void Input::DeliverOne(const Queued& event) {
    switch (event.kind) {
    case Kind::Press:
        // The finger state is updated before the event is raised, so listeners that query it see
        // the new position. It also stays updated if a listener throws.
        delivered[event.finger] = event.position;
        FingerPressed.Raise(event.finger, event.position);
        break;
    case Kind::Move:
        delivered[event.finger] = event.position;
        FingerMoved.Raise(event.finger, event.position);
        break;
    case Kind::Release:
        // By the time listeners hear of the release, IsFingerDown is already false; the last
        // position reaches them as the event argument.
        delivered.erase(event.finger);
        FingerReleased.Raise(event.finger, event.position);
        break;
    case Kind::KeyDown:
        KeyPressed.Raise(event.key);
        break;
    case Kind::Text:
        TextEntered.Raise(event.text);
        break;
    }
}

} // namespace engine
