/*
 * Ties pumping of the main thread to the scene's BeforeFrame event between enable and disable;
 * with no application given and none current, nothing is pumped.
 */
#include "engine/ApplicationPump.h"

#include "engine/Application.h"
#include "engine/Scene.h"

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
