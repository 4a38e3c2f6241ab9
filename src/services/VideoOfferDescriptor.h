#pragma once

#include "engine/anim/VideoClip.h"
#include "engine/scene/RenderTexture.h"

#include <memory>
#include <string>

namespace zoo {

// One authored offer of the offer wall. Copies share the clip and the texture.
struct VideoOfferDescriptor {
    // The entry's title.
    std::string productName;
    // The offer's address: {0} receives the request tag, {1} the advertising identifier.
    std::string linkFormat;
    // Sent in the tag and in analytics.
    std::string trackingId;
    std::shared_ptr<const engine::VideoClip> videoClip;
    // The preview plays into it and the entry shows it.
    std::shared_ptr<engine::RenderTexture> renderTexture;
};

} // namespace zoo
