#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/TextLabel.h"
#include "engine/VideoPlayer.h"

namespace platform {
class AdMediation;
}

namespace zoo {

// The full-screen rewarded video: advances the ad SDK with the frame time, shows its video while
// one plays, counts down to the reward and offers the close control once the video has finished.
class AdVideoOverlay : public engine::Component {
public:
    platform::AdMediation* Ads = nullptr;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::TextLabel> countdown;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::VideoPlayer> video;

    void Start() override;
    void Update() override;

private:
    engine::ScopedConnection click;
};

} // namespace zoo
