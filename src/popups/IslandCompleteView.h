#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace zoo {

// The island-completed popup's button, and its wording, which depends on whether an island follows.
class IslandCompleteView : public engine::Component {
public:
    engine::Ref<engine::Button> button;

    // Shows the body and button texts for the last island ("BodyLastIsland", "LabelLastIsland") or for
    // one with another after it ("Body", "Label" of the button). A layout without one of a pair keeps
    // that part as it is, with a warning naming what it lacks.
    void SetLastIsland(bool last);
};

} // namespace zoo
