#pragma once

#include <string_view>

namespace zoo {

// The one place where the game's analytics event ids are spelled. Game code reports through these and
// never talks to the analytics service directly.
class Analytics {
public:
    Analytics() = delete;

    static void Initialize();
    static void TrackOpenBoxClicked();
    static void TrackOpenedBox();
    static void TrackTryOpenWithoutBox();
    static void TrackRunOutOfContent();
    static void TrackRunOutOfBoxes();
    // v: the boxes that actually fit into the stock.
    static void TrackAddBoxes(int v);
    static void TrackFillUp();
    static void TrackRewardOffer();
    static void TrackShowOfferWall();
    static void TrackOpenLink(std::string_view trackingId);
    // index counts from 0; the event counts islands from 1.
    static void TrackIslandFinished(int index);
    static void TrackOnboardingStep(int step);
    // source: the rewarded-video tag, "heal" or "claim".
    static void TrackPlayedVideo(std::string_view source);
    static void TrackFailedPlayingVideo(std::string_view source);
    static void TrackWatchClaim();
    static void TrackNormalClaim();
    static void TrackHealAnimal();
    // lifePercentage: the animal's health before feeding, as a fraction of a full life.
    static void TrackFeedAnimal(float lifePercentage);
    static void TrackNotEnoughFood();
    // onload: the death was found while loading the save file rather than during play.
    static void TrackAnimalDead(bool onload);
};

} // namespace zoo
