#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Application;

// Runs Application::PumpMainThread at the start of every frame (the scene's input phase), while enabled.
class ApplicationPump : public Component {
public:
    // nullptr: the current application, looked up every frame.
    explicit ApplicationPump(Application* application = nullptr) : application(application) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    Application* application;
    ScopedConnection connection;
};

} // namespace engine
