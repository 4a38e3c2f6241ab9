/*
 * Joins the scene's BeforeFrame event on enable and leaves it on disable, so a disabled pump
 * delivers nothing.
 */
#include "platform/NotificationPump.h"

#include "engine/scene/Scene.h"
#include "platform/LocalNotifications.h"

namespace platform {

void NotificationPump::OnEnable() {
    connection = GetScene().BeforeFrame.AddScoped([this] { notifications.Update(); });
}

void NotificationPump::OnDisable() {
    connection.Disconnect();
}

} // namespace platform
