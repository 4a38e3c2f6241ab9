#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace zoo {

// The switch beside the sound note that lets the game's analytics leave the device, or not. Off
// until the player turns it on; the answer is kept in the preference "analyticsConsent".
class AnalyticsConsentView : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::TextLabel> icon;
    engine::Ref<engine::Image> background;

    void Toggle();

    void Awake() override;

private:
    void Show(bool consent);

    engine::ScopedConnection click;
};

} // namespace zoo
