#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "services/VideoOfferDescriptor.h"

namespace engine {
class TextLabel;
} // namespace engine

namespace zoo {

// The offer wall popup's content: a title with the promise and the list of entries.
class OfferWallView : public engine::Component {
public:
    // Builds one entry; its root carries an OfferView.
    engine::Template offerView;
    engine::Ref<engine::Transform> listRoot;
    engine::Ref<engine::TextLabel> title;
    // Boxes promised.
    int packages = 0;
    // Minutes of play promised.
    int playTimeForReward = 0;

    void SetOfferInformation(int packages, int playTimeForReward);
    // Adds an entry under listRoot with the stored promise. Throws std::logic_error when the template
    // or the list is missing or the template builds no OfferView.
    void AddOffer(const VideoOfferDescriptor& descriptor);
};

} // namespace zoo
