/*
 * Subscribes to the scene's BeforeFrame event while enabled and disconnects when disabled, feeding
 * the ads unscaled frame time.
 */
#include "platform/AdMediationPump.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/AdMediation.h"

namespace platform {

void AdMediationPump::OnEnable() {
    connection = GetScene().BeforeFrame.AddScoped([this] { ads.Update(engine::Time::UnscaledDeltaTime()); });
}

void AdMediationPump::OnDisable() {
    connection.Disconnect();
}

} // namespace platform
