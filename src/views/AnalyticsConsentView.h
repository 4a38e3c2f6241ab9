#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/TextLabel.h"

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
