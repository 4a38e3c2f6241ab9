#pragma once

#include "engine/base/Clock.h"
#include "engine/base/DateTime.h"
#include "engine/scene/Component.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationChannel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zoo {

// Calls the player back while the game is in the background: "HURRY!" four hours before the next
// animal starves and "FREE BOXES!" when the box stock refills, both on the "gameRewards" channel.
// They are scheduled each time the application goes to the background and everything, shown or
// pending, is withdrawn when it comes back and when the game is launched. Losing and regaining focus does the
// same, but only in development builds.
class NotificationsManager : public engine::Component {
public:
    using PlatformFactory = std::function<std::unique_ptr<platform::LocalNotifications>(
        std::vector<platform::NotificationChannel>)>;

    // Set when the component is created.
    static inline NotificationsManager* instance = nullptr;

    // When the next animal starves. The game controller points it at its state when the game starts;
    // until then it gives now plus one day. The manager puts that default back when it is destroyed,
    // so a function bound to an ended scene's state is never called.
    static engine::DateTime DefaultNextAnimalDeath() {
        return engine::Clock::Now().AddUpToLast(engine::TimeSpan::FromDays(1));
    }
    static inline std::function<engine::DateTime()> NextAnimalDeath = DefaultNextAnimalDeath;

    // Set in the scene editor: makes the device's notification adapter from the channel list. The
    // default is the desktop adapter in the application's data folder; tests give a memory adapter.
    // A factory that gives nothing leaves the manager without notifications.
    PlatformFactory CreateAdapter = DesktopPlatform;

    // When the box stock refills next: the delivery time of "FREE BOXES!".
    engine::DateTime TimeForFreeBoxes;

    // Throws std::logic_error when the scene has no manager: the reminder would be lost silently.
    static void SetTimeForFreeBoxes(engine::DateTime dateTime);

    // The adapter made when the component was created; nullptr without one.
    platform::LocalNotifications* NotificationsPlatform() const { return notificationsPlatform.get(); }

    // Schedules the two reminders from the state at this moment.
    void Pause();
    // Dismisses the game's shown notifications and cancels the pending ones.
    void Resume();
    // Skipped silently without an adapter or when it gives no notification.
    void ScheduleRewardNotification(const std::string& title, const std::string& body,
                                    engine::DateTime deliveryTime);

    // Registers the channel, makes the adapter (which delivers due notifications every frame) and
    // withdraws whatever an earlier run left with it.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    static std::unique_ptr<platform::LocalNotifications>
    DesktopPlatform(std::vector<platform::NotificationChannel> channels);
    // The desktop adapter with this notifier program in place of the one found on PATH; an empty
    // notifier writes every due notification to the log.
    static PlatformFactory DesktopPlatformWith(std::string notifier);

private:
    void CreatePlatform(std::vector<platform::NotificationChannel> channels);

    std::unique_ptr<platform::LocalNotifications> notificationsPlatform;
};

} // namespace zoo
