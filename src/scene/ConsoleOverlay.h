#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

namespace platform {
class DeveloperConsole;
}

namespace zoo {

// Draws the developer console and feeds it the keyboard: the backquote opens it (development builds
// only), typed text and the editing keys go to its line while it is open.
class ConsoleOverlay : public engine::Component {
public:
    platform::DeveloperConsole* Console = nullptr;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::TextLabel> output;
    engine::Ref<engine::TextLabel> inputLine;

    void Start() override;
    void LateUpdate() override;

private:
    std::vector<engine::ScopedConnection> connections;
};

} // namespace zoo
