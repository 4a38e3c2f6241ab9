#include "services/OfferWallPopUpHandler.h"

#include "engine/scene/GameObject.h"
#include "flow/Game.h"
#include "services/OfferForwarder.h"

#include <stdexcept>

namespace zoo {

void OfferWallPopUpHandler::PostAwake() {
    PopUpName = "OfferWall";
    OfferForwarder::Prepare();
}

void OfferWallPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    // Compared with the popup's own view rather than tested for life: a popup destroyed after hiding
    // lingers until the end of its frame, and a fresh instance shown in that frame needs its entries.
    OfferWallView& current = ViewOnPopUp<OfferWallView>("OfferWallView");
    if (view.Get() != &current) {
        view = &current;
        if (auto* countdown = current.GetGameObject().GetComponent<RewardCountdownView>()) {
            countdown->ReadPendingReward = ReadPendingReward;
        }
        PopulateOffers();
    }
}

void OfferWallPopUpHandler::PopulateOffers() {
    if (!Game::Instance) {
        throw std::logic_error("OfferWallPopUpHandler: there is no game to read the offer reward from");
    }
    if (!view) {
        throw std::logic_error("OfferWallPopUpHandler: the offer wall has no view to fill");
    }
    view->SetOfferInformation(Game::Instance->OfferwallReward(), Game::Instance->WaitTimeToReward());
    for (const VideoOfferDescriptor& descriptor : offerWall) {
        view->AddOffer(descriptor);
    }
}

} // namespace zoo
