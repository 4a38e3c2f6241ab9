#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace zoo {

// The island-completed popup's button.
class IslandCompleteView : public engine::Component {
public:
    engine::Ref<engine::Button> button;
};

} // namespace zoo
