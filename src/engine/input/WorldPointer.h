#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <map>
#include <optional>

namespace engine {

class Scene;

// The fingers that no UI element took, for touch selection of world objects.
//
// One per scene: the PointerRouter (and TouchSelection) use the scene's one and add one to their own
// object when the scene has none. A finger belongs to the world from a press that no UI element took
// until its release; moves and the release of a finger that a UI element took never come here. Positions are
// screen pixels, origin at the bottom-left, y up (the convention of Camera::WorldToScreenPoint). Everything
// is raised in the input phase of a frame (Scene::BeforeFrame), in the order the fingers did it.
class WorldPointer : public Component {
public:
    // The world pointer of a scene (active objects only), or nullptr.
    static WorldPointer* Of(const Scene& scene);

    Event<int, Vector2> Pressed;  // (finger id, screen position)
    Event<int, Vector2> Moved;    // raised only when the position changed
    Event<int, Vector2> Released; // position of the lift

    // Where a finger that the world holds is now; nullopt for a finger it does not hold.
    std::optional<Vector2> FingerPosition(int fingerId) const;
    bool IsHeld(int fingerId) const { return fingers.contains(fingerId); }

    // Delivering a finger (the router does; tests of touch selection may too). Updates the held
    // fingers first, then raises. Moving or releasing a finger the world does not hold, or pressing
    // one it holds, throws std::invalid_argument naming the finger.
    void Press(int fingerId, Vector2 screen);
    void Move(int fingerId, Vector2 screen);
    void Release(int fingerId, Vector2 screen);

private:
    std::map<int, Vector2> fingers;
};

} // namespace engine
