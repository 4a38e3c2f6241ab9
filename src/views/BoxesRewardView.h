#pragma once

#include "engine/Component.h"

namespace zoo {

// The "BoxesReward" popup's body: it tells how many boxes an offer reward brought, which the stock's
// cap may make fewer than promised.
class BoxesRewardView : public engine::Component {
public:
    // Shows the popup (animated) saying that `added` boxes came in. Throws std::logic_error when the
    // catalogue has no "BoxesReward" popup; a popup without this view is shown as it is, with a warning.
    static void ShowReward(int added);

    // Writes the body label ("Body"); a popup without one keeps its text, with a warning.
    void SetAddedBoxes(int added);
};

} // namespace zoo
