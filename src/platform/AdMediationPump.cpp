/*
 * Calls the AdMediation's Update from the scene's BeforeFrame event between OnEnable and
 * OnDisable, passing the unscaled frame time.
 */
#include "platform/AdMediationPump.h"

#include "engine/base/Time.h"
#include "engine/scene/Scene.h"
#include "platform/AdMediation.h"

namespace platform {

void AdMediationPump::OnEnable() {
    connection = GetScene().BeforeFrame.AddScoped([this] { ads.Update(engine::Time::UnscaledDeltaTime()); });
}

void AdMediationPump::OnDisable() {
    connection.Disconnect();
}

} // namespace platform
