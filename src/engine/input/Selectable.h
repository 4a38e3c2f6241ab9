#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

// A world object that a finger can select by pressing on one of its SelectionColliders.
// TouchSelection raises the events; they run during Update, before other components' Update,
// except the last movement and the lift, which come in the input phase when the finger goes up.
class Selectable : public Component {
public:
    // Every frame while the selecting finger is held (from the frame of the press on), with the
    // finger's screen movement in pixels since the previous report; {0, 0} while it keeps still.
    Event<Vector2> OnFingerHeld;
    // Once, when the selecting finger is lifted, after a last OnFingerHeld if it moved since the
    // previous report.
    Event<> OnFingerLifted;

    bool IsSelected() const { return selectingFingers > 0; }

private:
    friend class TouchSelection;
    int selectingFingers = 0;
};

} // namespace engine
