#pragma once

#include "engine/scene/Component.h"

namespace platform {
class DeveloperConsole;
} // namespace platform

namespace zoo {

// Registers the developer console command "Boxes" ("Add boxes"), which adds BoxesPerCommand boxes to
// the running game's stock, up to the stock's cap, and saves the game.
class BoxesConsoleCommand : public engine::Component {
public:
    static constexpr int BoxesPerCommand = 50;

    // Set in the scene editor: the console, owned by the application and outliving the scene.
    platform::DeveloperConsole* Console = nullptr;

    // Throws std::logic_error without a console. The console keeps its commands across scenes, so a
    // later scene finds the command there already; it always works on the game running at the time.
    void Start() override;
};

} // namespace zoo
