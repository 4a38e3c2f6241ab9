#pragma once

#include "engine/base/DateTime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zoo {

// Tells the player what an opened offer brings and when: while an offer reward is pending it shows
// the time left and the boxes promised, and hides otherwise. The label's authored text is the
// pattern: {0} the time left as m:ss, {1} the boxes.
class RewardCountdownView : public engine::Component {
public:
    // An opened offer's reward on its way: when it comes and how many boxes it brings.
    struct PendingReward {
        engine::DateTime due;
        int boxes = 0;
    };
    using RewardReader = std::function<std::optional<PendingReward>()>;

    // Read every fixed step; connected by the game controller (or, on the offer wall, by its handler).
    // Until then no reward is pending.
    RewardReader ReadPendingReward = [] { return std::optional<PendingReward>(); };
    engine::Ref<engine::TextLabel> label;
    // Shown only while a reward is pending; not the view's own object, which must keep running to
    // show it again.
    engine::Ref<engine::GameObject> root;
    // When the last offer's page could not be opened, say so first, so that the player knows why no
    // page appeared and that the boxes still come.
    bool tellsUnopenedPage = false;

    // "m:ss", seconds rounded up so that a fresh five-minute wait reads 5:00; a passed moment reads 0:00.
    static std::string Remaining(std::int64_t ticks);

    void Awake() override;
    void FixedUpdate() override;

private:
    std::string pattern;
};

} // namespace zoo
