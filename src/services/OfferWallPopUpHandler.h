#pragma once

#include "engine/scene/Object.h"
#include "popups/PopUpHandler.h"
#include "services/OfferWallView.h"
#include "services/RewardCountdownView.h"
#include "services/VideoOfferDescriptor.h"

#include <optional>
#include <vector>

namespace zoo {

// Drives the "OfferWall" popup. Its entries are built once per popup instance: the first show of an
// instance fills it, later shows of the same instance add nothing, a fresh instance is filled again.
class OfferWallPopUpHandler : public PopUpHandler<OfferWallPopUpHandler> {
public:
    // The offers in display order.
    std::vector<VideoOfferDescriptor> offerWall;
    // Handed to the countdown on every instance of the popup; the game controller connects it.
    RewardCountdownView::RewardReader ReadPendingReward = [] {
        return std::optional<RewardCountdownView::PendingReward>();
    };

    // Names the popup and records the install's versions for this run.
    void PostAwake() override;
    // Throws std::logic_error when the popup carries no OfferWallView.
    void ShowPopUp() override;
    // Sets the promise from the game controller (boxes and minutes per offer) and adds the entries.
    void PopulateOffers();

private:
    engine::Ref<OfferWallView> view;
};

} // namespace zoo
