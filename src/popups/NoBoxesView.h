#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Popup.h"
#include "engine/ui/TextLabel.h"

#include <functional>

namespace zoo {

// The out-of-boxes popup's countdown to the next refill; it closes its popup itself when the refill
// time has come, and its button does what the handler assigned.
class NoBoxesView : public engine::Component {
public:
    // The popup this view sits on, taken when it starts.
    engine::Ref<engine::Popup> uiPopUp;
    engine::Ref<engine::TextLabel> countdownText;
    // When the next refill happens (UTC).
    engine::DateTime finalTime;
    // The way to the offer wall.
    engine::Ref<engine::Button> button;
    // What the button does: one slot, assigned (not added) by the handler.
    std::function<void()> OnButtonClicked;

    void UpdateTime(engine::DateTime time) { finalTime = time; }

    // Takes the popup and listens to the button.
    void Start() override;
    // Rewrites the countdown, or hides the popup once the refill time has come.
    void FixedUpdate() override;

private:
    engine::ScopedConnection buttonClick;
};

} // namespace zoo
