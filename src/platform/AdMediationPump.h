#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

namespace platform {

class AdMediation;

// Advances an AdMediation by the frame time at the start of every frame (the scene's input phase),
// so its events reach the game like input does. The SDK must outlive the pump.
class AdMediationPump : public engine::Component {
public:
    explicit AdMediationPump(AdMediation& ads) : ads(ads) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    AdMediation& ads;
    engine::ScopedConnection connection;
};

} // namespace platform
