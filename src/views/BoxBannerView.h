#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

#include <string>

namespace zoo {

// The ribbon under the opened box: it names what came out ("New friend: Zebra") and, for an animal,
// how full its enclosure will be once it moves in, so the player sees the box lead somewhere.
class BoxBannerView : public engine::Component {
public:
    engine::Ref<engine::TextLabel> title;
    engine::Ref<engine::TextLabel> progress;

    // `housed` counts the newcomer; `capacity` is the enclosure's room. A capacity of 0 (no enclosure
    // to show) leaves the progress line empty.
    void ShowAnimal(const std::string& name, int housed, int capacity);
    // `cansAfterClaim` is the food held once this box's can is claimed; `firstCan` says that the player
    // never had one before (holding none says nothing: the lesson spends the first).
    void ShowFood(int cansAfterClaim, bool firstCan);
};

} // namespace zoo
