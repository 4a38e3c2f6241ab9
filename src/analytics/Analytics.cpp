/*
 * Turns game happenings into named events and hands each one straight to the platform's
 * AnalyticsService. The functions are static and keep no state of their own. Some events are a
 * fixed id, some add a float value, and some build the id from an argument, so that each distinct
 * argument gives its own event id.
 */
#include "analytics/Analytics.h"

#include "engine/base/Format.h"
#include "platform/AnalyticsService.h"

#include <cstdint>

namespace zoo {

using platform::AnalyticsService;

void Analytics::Initialize() {
    AnalyticsService::Initialize();
}

void Analytics::TrackOpenBoxClicked() {
    AnalyticsService::AddDesignEvent("OpenBoxClicked");
}

void Analytics::TrackOpenedBox() {
    AnalyticsService::AddDesignEvent("OpenedBox");
}

void Analytics::TrackTryOpenWithoutBox() {
    AnalyticsService::AddDesignEvent("TryOpenWithoutBox");
}

void Analytics::TrackRunOutOfContent() {
    AnalyticsService::AddDesignEvent("RunOutOfContent");
}

void Analytics::TrackRunOutOfBoxes() {
    AnalyticsService::AddDesignEvent("RunOutOfBoxes");
}

// The value travels as a float, which holds whole counts exactly up to 16777216.
void Analytics::TrackAddBoxes(int v) {
    AnalyticsService::AddDesignEvent("AddedBoxes", static_cast<float>(v));
}

void Analytics::TrackFillUp() {
    AnalyticsService::AddDesignEvent("FilledBoxes");
}

void Analytics::TrackRewardOffer() {
    AnalyticsService::AddDesignEvent("RewardedBoxes");
}

void Analytics::TrackShowOfferWall() {
    AnalyticsService::AddDesignEvent("OpenOfferWall");
}

void Analytics::TrackOpenLink(std::string_view trackingId) {
    AnalyticsService::AddDesignEvent(engine::Format("OpenLink:{0}", trackingId));
}

// Index 0 gives Island_1, and the largest int, 2147483647, gives Island_2147483648.
void Analytics::TrackIslandFinished(int index) {
    // Widened so the last island number cannot overflow.
    AnalyticsService::AddDesignEvent(
        engine::Format("IslandFinished:Island_{0}", static_cast<std::int64_t>(index) + 1));
}

// Unlike the island index, the step enters the id unshifted: step 3 gives Onboarding:Step_3.
void Analytics::TrackOnboardingStep(int step) {
    AnalyticsService::AddDesignEvent(engine::Format("Onboarding:Step_{0}", step));
}

void Analytics::TrackPlayedVideo(std::string_view source) {
    AnalyticsService::AddDesignEvent(engine::Format("PlayedRewardVideo:source_{0}", source));
}

// One failure sends two events: a warning with the same text for every source, then a design event
// whose id names the source.
void Analytics::TrackFailedPlayingVideo(std::string_view source) {
    AnalyticsService::AddErrorEvent(platform::AnalyticsSeverity::Warning, "IronSourceFailedPlayingVideo");
    AnalyticsService::AddDesignEvent(engine::Format("NoVideosTryAgainLater:source_{0}", source));
}

void Analytics::TrackWatchClaim() {
    AnalyticsService::AddDesignEvent("WatchClaimPressed");
}

void Analytics::TrackNormalClaim() {
    AnalyticsService::AddDesignEvent("NormalClaimPressed");
}

void Analytics::TrackHealAnimal() {
    AnalyticsService::AddDesignEvent("HealAnimal");
}

// The fraction is sent unscaled: 0.25 stays 0.25 and does not become 25.
void Analytics::TrackFeedAnimal(float lifePercentage) {
    AnalyticsService::AddDesignEvent("FeedAnimal", lifePercentage);
}

void Analytics::TrackNotEnoughFood() {
    AnalyticsService::AddDesignEvent("NotEnoughFoodShown");
}

void Analytics::TrackAnimalDead(bool onload) {
    AnalyticsService::AddDesignEvent(onload ? "AnimalDied:OnLoad" : "AnimalDied:OnGameplay");
}

} // namespace zoo
