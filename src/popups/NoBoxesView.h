#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Popup.h"
#include "engine/TextLabel.h"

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
