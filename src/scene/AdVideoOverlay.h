#pragma once

#include "engine/anim/VideoPlayer.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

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
