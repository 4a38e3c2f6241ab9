#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace zoo {

// The health bar of one animal: a fill image and the feed and heal buttons. The overlay (HUDCanvas)
// creates it; the animal's view binds it.
class AnimalHUD : public engine::Component {
public:
    // Fill amount 0 to 1; its parent object is the visible bar.
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Button> feedButton;
    engine::Ref<engine::Button> healButton;

    // The fill, and which button shows: heal at or below 0; otherwise feed, not interactable at exactly
    // 1.0 (a full animal).
    void SetProgress(float v);
};

} // namespace zoo
