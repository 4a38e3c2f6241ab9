#pragma once

#include "engine/anim/VideoPlayer.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "services/VideoOfferDescriptor.h"

namespace engine {
class Button;
class RawImage;
class TextLabel;
} // namespace engine

namespace zoo {

// One entry of the offer wall: the preview video, the product's name and the promise. A tap on the
// entry or on its video opens the offer's tracked link.
class OfferView : public engine::Component {
public:
    engine::Ref<engine::RawImage> renderImage;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Button> videoButton;
    engine::Ref<engine::TextLabel> title;
    engine::Ref<engine::TextLabel> description;
    VideoOfferDescriptor descriptor;

    // Both buttons are required: throws std::logic_error naming the missing one.
    void Awake() override;

    // Shows the offer: its texture in the image, its clip playing into the same texture, its name.
    void SetDescriptor(const VideoOfferDescriptor& dscptr);
    void SetOfferInformation(int packages, int playTimeForReward);
    void OpenLink();

private:
    engine::ScopedConnection buttonClick;
    engine::ScopedConnection videoButtonClick;
};

} // namespace zoo
