#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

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
