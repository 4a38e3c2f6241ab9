#pragma once

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "state/AnimalKind.h"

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

    bool Hidden() const { return hidden; }

    void Start() override;
    void LateUpdate() override;

private:
    void SetHidden(bool value);

    bool hidden = false;
    engine::ScopedConnection zoomIn, zoomOut;
};

} // namespace zoo
