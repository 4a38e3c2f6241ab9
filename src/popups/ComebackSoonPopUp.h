#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Popup.h"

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
