#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

#include <functional>
#include <vector>

namespace zoo {

// The arrows at the screen's sides that look at the neighbouring open island, shown while looking
// around is possible, each with a badge while an island that way holds an animal that needs care. The
// game controller wires the care check and the look around; the view never reads the model.
class IslandArrowsView : public engine::Component {
public:
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::GameObject> leftBadge;
    engine::Ref<engine::GameObject> rightBadge;
    // Whether an island (by index) holds a hungry or dead animal; until wired none does.
    std::function<bool(int)> NeedsCare = [](int) { return false; };
    // The look around, connected by the game controller; until then there is nowhere to look.
    // Whether a step that way (-1 left, +1 right) is possible, and taking it.
    std::function<bool(int direction)> CanStep = [](int) { return false; };
    std::function<void(int direction)> Step = [](int) {};
    // The island on screen, and the current island, which is the farthest one open.
    std::function<int()> ViewedIsland = [] { return 0; };
    std::function<int()> HomeIsland = [] { return 0; };

    // Whether an island out of view on that side (-1 left, +1 right) needs care.
    bool CareThatWay(int direction) const;

    void Start() override;
    void LateUpdate() override;

private:
    std::vector<engine::ScopedConnection> clicks;
};

} // namespace zoo
