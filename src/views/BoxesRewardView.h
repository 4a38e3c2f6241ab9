#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

namespace zoo {

// The "BoxesReward" popup's body: it tells how many boxes an offer reward brought, which the stock's
// cap may make fewer than promised.
class BoxesRewardView : public engine::Component {
public:
    // The text that tells the boxes added.
    engine::Ref<engine::TextLabel> body;

    // Shows the popup (animated) saying that `added` boxes came in. Throws std::logic_error when the
    // catalogue has no "BoxesReward" popup or the popup has no BoxesRewardView.
    static void ShowReward(int added);

    void SetAddedBoxes(int added);
};

} // namespace zoo
