/*
 * Keeps the map of fingers that are down and announces each change to it as an event. A call that
 * does not fit the map throws before anything is changed or raised. Otherwise the map changes
 * first, so a listener that asks for a finger's position gets the new state.
 */
#include "engine/input/WorldPointer.h"

#include "engine/scene/Scene.h"

#include <stdexcept>
#include <string>

namespace engine {

namespace {
std::invalid_argument FingerError(int fingerId, const char* problem) {
    return std::invalid_argument("world pointer: finger " + std::to_string(fingerId) + " " + problem);
}
} // namespace

WorldPointer* WorldPointer::Of(const Scene& scene) {
    return scene.FindObjectOfType<WorldPointer>();
}

std::optional<Vector2> WorldPointer::FingerPosition(int fingerId) const {
    auto it = fingers.find(fingerId);
    return it == fingers.end() ? std::nullopt : std::optional<Vector2>(it->second);
}

void WorldPointer::Press(int fingerId, Vector2 screen) {
    // emplace leaves an existing entry alone, so a rejected press keeps the stored position.
    if (!fingers.emplace(fingerId, screen).second) {
        throw FingerError(fingerId, "is already down");
    }
    Pressed.Raise(fingerId, screen);
}

void WorldPointer::Move(int fingerId, Vector2 screen) {
    auto it = fingers.find(fingerId);
    if (it == fingers.end()) {
        throw FingerError(fingerId, "moved but is not down");
    }
    if (it->second == screen) {
        return;
    }
    it->second = screen;
    Moved.Raise(fingerId, screen);
}

void WorldPointer::Release(int fingerId, Vector2 screen) {
    if (fingers.erase(fingerId) == 0) {
        throw FingerError(fingerId, "released but is not down");
    }
    // The finger is already gone from the map, so listeners learn the lift position only from the
    // argument.
    Released.Raise(fingerId, screen);
}

} // namespace engine
