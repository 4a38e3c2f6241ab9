#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Popup.h"

namespace zoo {

// Closes the popup it sits on from its own button.
class ComebackSoonPopUp : public engine::Component {
public:
    engine::Ref<engine::Button> Button;
    // The popup it sits on, taken when it starts.
    engine::Ref<engine::Popup> popUp;

    void Start() override;

private:
    engine::ScopedConnection buttonClick;
};

} // namespace zoo
