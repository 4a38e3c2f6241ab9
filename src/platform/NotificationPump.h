#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

namespace platform {

class LocalNotifications;

// Runs LocalNotifications::Update at the start of every frame while enabled. The adapter must outlive it.
class NotificationPump : public engine::Component {
public:
    explicit NotificationPump(LocalNotifications& notifications) : notifications(notifications) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    LocalNotifications& notifications;
    engine::ScopedConnection connection;
};

} // namespace platform
