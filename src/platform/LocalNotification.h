#pragma once

#include "engine/base/DateTime.h"

#include <string>

namespace platform {

// One local notification as the game fills it in.
struct LocalNotification {
    std::string Title;
    std::string Body;
    std::string Group;
    // A UTC moment; a local one is converted and an unspecified one taken as UTC when scheduled.
    engine::DateTime DeliveryTime;
    // Icon resources by name.
    std::string SmallIcon;
    std::string LargeIcon;
    // Set by CreateNotification to the default channel; empty also means the default channel.
    std::string ChannelId;
};

} // namespace platform
