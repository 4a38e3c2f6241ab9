#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "state/AnimalKind.h"

#include <functional>
#include <vector>

namespace zoo {

// The enclosures' name labels: each kept over its sign board after all frame updates, hidden while an
// enclosure is focused so the close-up and its popup stay clear. Only the island on screen shows its
// names, each whole inside the window and clear of the others.
class EnclosureSigns : public engine::Component {
public:
    struct Entry {
        engine::Ref<engine::Transform> board;
        engine::Ref<engine::RectTransform> label;
        zoo::AnimalKind kind = zoo::AnimalKind::Zebra;
    };

    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Canvas> canvas;
    std::vector<Entry> signs;
    // Whether a species' pen lies on the island on screen; connected by the game controller to the
    // look around, and until then every pen does.
    std::function<bool(zoo::AnimalKind)> IsOnViewedIsland = [](zoo::AnimalKind) { return true; };

    bool Hidden() const { return hidden; }
    // The game controller hands in the camera focus's zooms: hidden in an enclosure, shown out of it.
    void FollowFocus(engine::Event<zoo::AnimalKind>& zoomInEvent, engine::Event<>& zoomOutEvent);

    void LateUpdate() override;

private:
    void SetHidden(bool value);

    bool hidden = false;
    engine::ScopedConnection zoomIn, zoomOut;
};

} // namespace zoo
