#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

#include <functional>
#include <vector>

namespace zoo {

// The arrows at the screen's sides that look at the neighbouring open island, shown while looking
// around is possible, each with a badge while an island that way holds an animal that needs care. The
// game controller wires the care check; the view never reads the model.
class IslandArrowsView : public engine::Component {
public:
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::GameObject> leftBadge;
    engine::Ref<engine::GameObject> rightBadge;
    // Whether an island (by index) holds a hungry or dead animal; until wired none does.
    std::function<bool(int)> NeedsCare = [](int) { return false; };

    // Whether an island out of view on that side (-1 left, +1 right) needs care.
    bool CareThatWay(int direction) const;

    void Start() override;
    void LateUpdate() override;

private:
    std::vector<engine::ScopedConnection> clicks;
};

} // namespace zoo
