#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace zoo {

// The feed-the-animals popup's one button.
class FeedAnimalsView : public engine::Component {
public:
    engine::Ref<engine::Button> Button;
    // Raised on a click of Button.
    engine::Event<> OnButtonClick;

    void Start() override;

private:
    engine::ScopedConnection buttonClick;
};

} // namespace zoo
