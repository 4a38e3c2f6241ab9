/*
 * Writes the reward promise into the title and builds the list entries below it.
 * SetOfferInformation stores the two numbers, and AddOffer hands them to each new entry together
 * with its descriptor. SetOfferInformation therefore comes first: a later call does not go back
 * over entries already built.
 */
#include "services/OfferWallView.h"

#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextLabel.h"
#include "services/OfferView.h"

#include <stdexcept>
#include <string>

namespace zoo {

void OfferWallView::SetOfferInformation(int packages, int playTimeForReward) {
    this->packages = packages;
    this->playTimeForReward = playTimeForReward;
    if (!title) {
        throw std::logic_error("OfferWallView on \"" + GetGameObject().Name() + "\" has no title");
    }
    title->SetText(engine::Format("Install\nPlay {0} minutes\n<size=72><color=#EF4B4B>GET {1} BOXES",
                                  playTimeForReward, packages));
}

void OfferWallView::AddOffer(const VideoOfferDescriptor& descriptor) {
    const std::string where = "OfferWallView on \"" + GetGameObject().Name() + "\"";
    if (!offerView.IsValid()) {
        throw std::logic_error(where + " has no entry template (offerView)");
    }
    if (!listRoot) {
        throw std::logic_error(where + " has no list for its entries (listRoot)");
    }
    engine::GameObject& entry = GetScene().Instantiate(offerView, listRoot.Get());
    auto* offer = entry.GetComponentInChildren<OfferView>(true);
    if (!offer) {
        // The entry is already in the scene by now, so it is destroyed before the throw; otherwise
        // a blank row would stay in the list.
        GetScene().Destroy(entry);
        throw std::logic_error(where + ": the entry template \"" + offerView.Name() +
                               "\" builds no OfferView");
    }
    offer->SetDescriptor(descriptor);
    offer->SetOfferInformation(packages, playTimeForReward);
}

} // namespace zoo
