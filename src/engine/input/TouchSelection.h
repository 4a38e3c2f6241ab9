#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <optional>

namespace engine {

class Camera;
class Selectable;
class SelectionCollider;
class WorldPointer;

// Turns the fingers the world holds (WorldPointer) into selections of world objects. A press casts a
// ray from the main camera through the finger; the nearest SelectionCollider hit selects its
// Selectable, which that finger then keeps until it is lifted. A press that hits nothing selectable
// selects nothing. A Selectable that is destroyed or switched off while held just stops hearing from
// its finger (no lift is reported). One per scene; it uses the scene's WorldPointer and adds one to its
// own object when the scene has none yet.
class TouchSelection : public Component {
public:
    // The nearest collider of an active, enabled object under a screen point, seen by a camera
    // (Camera::Main() when nullptr); nullptr when nothing is hit or there is no camera.
    SelectionCollider* Pick(Vector2 screen, const Camera* camera = nullptr) const;
    // What a finger has selected; nullptr when it selected nothing or is not down.
    Selectable* SelectedBy(int fingerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    int ExecutionOrder() const override { return -100; }

private:
    struct Held {
        Ref<Selectable> target;
        Vector2 lastReported;
        Vector2 current;
    };

    void Connect();
    void OnPressed(int fingerId, Vector2 screen);
    void OnMoved(int fingerId, Vector2 screen);
    void OnReleased(int fingerId, Vector2 screen);

    Ref<WorldPointer> pointer;
    ScopedConnection pressed, moved, released;
    std::map<int, Held> held;
};

} // namespace engine
