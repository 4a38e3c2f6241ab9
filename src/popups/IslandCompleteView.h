#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace zoo {

// The island-completed popup's button, and its wording, which depends on whether an island follows.
class IslandCompleteView : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    // The two wordings of the body and of the button's label: for an island with another after it,
    // and for the last island.
    engine::Ref<engine::GameObject> body;
    engine::Ref<engine::GameObject> bodyLastIsland;
    engine::Ref<engine::GameObject> label;
    engine::Ref<engine::GameObject> labelLastIsland;

    // Shows the wordings for the last island or for one with another after it.
    void SetLastIsland(bool last);
};

} // namespace zoo
