/*
 * Hooks the application's main-thread work to the scene's BeforeFrame event while the component is
 * enabled, and does nothing on frames when no application exists.
 */
#include "engine/system/ApplicationPump.h"

#include "engine/scene/Scene.h"
#include "engine/system/Application.h"

namespace engine {

void ApplicationPump::OnEnable() {
    connection = GetScene().BeforeFrame.AddScoped([this] {
        if (application) {
            application->PumpMainThread();
        } else if (Application::HasCurrent()) {
            Application::Current().PumpMainThread();
        }
    });
}

void ApplicationPump::OnDisable() {
    connection.Disconnect();
}

} // namespace engine
