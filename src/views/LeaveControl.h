#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

#include <functional>

namespace zoo {

// The on-screen control that leaves an enclosure: shown while the view is in one, bound to the
// camera focus's FocusOut. It lets the player out whatever popup took the enclosure popup's place.
class LeaveControl : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    // Both connected by the game controller to the camera focus; until then there is nothing to leave.
    std::function<bool()> IsInEnclosure = [] { return false; };
    std::function<void()> Leave = [] {};

    void Start() override;
    void LateUpdate() override;

private:
    engine::ScopedConnection click;
};

} // namespace zoo
