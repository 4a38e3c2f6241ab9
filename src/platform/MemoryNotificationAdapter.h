#pragma once

#include "platform/LocalNotifications.h"

#include <utility>
#include <vector>

namespace platform {

// Keeps everything in memory and shows nothing, for tests: Displayed() is what a player would have seen.
class MemoryNotificationAdapter final : public LocalNotifications {
public:
    explicit MemoryNotificationAdapter(std::vector<NotificationChannel> channels)
        : LocalNotifications(std::move(channels)) {}

    // How often DismissAll found something to withdraw.
    int WithdrawCount() const { return withdrawCount; }

protected:
    void Show(const LocalNotification& /*notification*/, const NotificationChannel& /*channel*/) override {}
    void Withdraw(const std::vector<LocalNotification>& shown) override {
        withdrawCount += shown.empty() ? 0 : 1;
    }

private:
    int withdrawCount = 0;
};

} // namespace platform
