/*
 * Carries a video request to the ad SDK and the SDK's answer back to the requester. PlayVideo
 * stores the source tag and ShowVideo asks the SDK for a video; the result arrives later through
 * the subscriptions made in OnEnable, whose handlers either write a log line or raise an outcome
 * with the stored tag. OnEnable subscribes before Start initialises the SDK, so events raised
 * during initialisation already find their handlers. Start also publishes the instance that the
 * static PlayVideo needs, and OnDestroy takes both the subscriptions and the instance back.
 */
#include "services/RewardedVideoManager.h"

#include "engine/base/Log.h"
#include "platform/AdMediation.h"

#include <array>
#include <stdexcept>

namespace zoo {

namespace {
std::string Flag(bool value) {
    return value ? "True" : "False";
}
} // namespace

void RewardedVideoManager::PlayVideo(const std::string& source) {
    // The instance is null before Start and again after OnDestroy. The event is raised with the
    // argument itself, because there is no manager whose playsource could hold it.
    if (!instance) {
        engine::Log::Warning("RewardedVideoManager: video \"" + source +
                             "\" asked for before the manager started");
        NoVideoAvailable.Raise(source);
        return;
    }
    // The tag has to be stored before ShowVideo, which may raise NoVideoAvailable with it before
    // returning.
    instance->playsource = source;
    instance->ShowVideo();
}

void RewardedVideoManager::ShowVideo() {
    // Availability is asked for at the moment of the request, not remembered from the availability
    // event. When a video is shown, nothing is raised here: the outcome comes through the SDK's
    // events.
    if (Sdk().IsRewardedVideoAvailable()) {
        Sdk().ShowRewardedVideo();
        return;
    }
    engine::Log::Info("RewardedVideoManager: no rewarded video available");
    NoVideoAvailable.Raise(playsource);
}

// The other methods reach the SDK through this check, so a scene without the reference fails with
// the object's name in the message instead of dereferencing null.
platform::AdMediation& RewardedVideoManager::Sdk() const {
    if (!Ads) {
        throw std::logic_error("RewardedVideoManager on \"" + GetGameObject().Name() +
                               "\" has no ad SDK (Ads)");
    }
    return *Ads;
}

void RewardedVideoManager::OnEnable() {
    // Enabled again after a disable: the subscriptions from the first time still stand, and a second
    // set would pay every reward twice.
    if (!sdkConnections.empty()) {
        return;
    }
    // Fetched before the first subscription: if the SDK is missing, this throws with the list
    // still empty, and a later enable tries again instead of returning early.
    platform::AdMediation& ads = Sdk();
    // The handlers capture this manager by raw pointer, so each connection must be kept in the
    // list. A connection left out of it would end as soon as the temporary is destroyed, and its
    // event would never be heard.
    sdkConnections.push_back(ads.OnRewardedVideoAdOpened.AddScoped([this] { RewardedVideoAdOpenedEvent(); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdClosed.AddScoped([this] { RewardedVideoAdClosedEvent(); }));
    sdkConnections.push_back(ads.OnRewardedVideoAvailabilityChanged.AddScoped(
        [this](bool canShowAd) { RewardedVideoAvailabilityChangedEvent(canShowAd); }));
    sdkConnections.push_back(
        ads.OnRewardedVideoAdStarted.AddScoped([this] { RewardedVideoAdStartedEvent(); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdEnded.AddScoped([this] { RewardedVideoAdEndedEvent(); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdRewarded.AddScoped(
        [this](const platform::AdPlacement& placement) { RewardedVideoAdRewardedEvent(placement); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdShowFailed.AddScoped(
        [this](const platform::AdError& error) { RewardedVideoAdShowFailedEvent(error); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdClicked.AddScoped(
        [this](const platform::AdPlacement& placement) { RewardedVideoAdClickedEvent(placement); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdOpenedDemandOnly.AddScoped(
        [this](const std::string& id) { RewardedVideoAdOpenedDemandOnlyEvent(id); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdClosedDemandOnly.AddScoped(
        [this](const std::string& id) { RewardedVideoAdClosedDemandOnlyEvent(id); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdLoadedDemandOnly.AddScoped(
        [this](const std::string& id) { RewardedVideoAdLoadedDemandOnlyEvent(id); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdRewardedDemandOnly.AddScoped(
        [this](const std::string& id) { RewardedVideoAdRewardedDemandOnlyEvent(id); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdShowFailedDemandOnly.AddScoped(
        [this](const std::string& id, const platform::AdError& error) {
            RewardedVideoAdShowFailedDemandOnlyEvent(id, error);
        }));
    sdkConnections.push_back(ads.OnRewardedVideoAdClickedDemandOnly.AddScoped(
        [this](const std::string& id) { RewardedVideoAdClickedDemandOnlyEvent(id); }));
    sdkConnections.push_back(ads.OnRewardedVideoAdLoadFailedDemandOnly.AddScoped(
        [this](const std::string& id, const platform::AdError& error) {
            RewardedVideoAdLoadFailedDemandOnlyEvent(id, error);
        }));
}

void RewardedVideoManager::Start() {
    platform::AdMediation& ads = Sdk();
    engine::Log::Info("RewardedVideoManager: checking the ad integration");
    ads.ValidateIntegration();
    engine::Log::Info("RewardedVideoManager: ad SDK version " + ads.GetVersion());
    engine::Log::Info("RewardedVideoManager: initialising the rewarded video unit");
    // The key is a build setting and goes to the SDK only: never into a log line.
    const std::array units{platform::AdUnit::RewardedVideo};
    ads.Init(platform::AdMediation::ConfiguredAppKey(), units);
    // Set last, so PlayVideo answers NoVideoAvailable until Init has returned. If a step above
    // throws, the instance is not set.
    instance = this;
}

void RewardedVideoManager::OnApplicationPause(bool paused) {
    engine::Log::Info("RewardedVideoManager: application paused " + Flag(paused));
    Sdk().OnApplicationPause(paused);
}

void RewardedVideoManager::OnDestroy() {
    // Ends the subscriptions first, so that no SDK event calls into a manager that is being
    // destroyed.
    sdkConnections.clear();
    // Another manager may have started in the meantime and put itself here; only the manager that
    // is still registered clears the pointer.
    if (instance == this) {
        instance = nullptr;
    }
}

void RewardedVideoManager::RewardedVideoAdOpenedEvent() {
    engine::Log::Info("RewardedVideoManager: ad opened");
}

void RewardedVideoManager::RewardedVideoAdClosedEvent() {
    engine::Log::Info("RewardedVideoManager: ad closed");
}

// Kept for the log alone: ShowVideo asks the SDK itself, so a missed or late change cannot mislead
// a request.
void RewardedVideoManager::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
    engine::Log::Info("RewardedVideoManager: video available " + Flag(canShowAd));
}

void RewardedVideoManager::RewardedVideoAdStartedEvent() {
    engine::Log::Info("RewardedVideoManager: video started");
}

void RewardedVideoManager::RewardedVideoAdEndedEvent() {
    engine::Log::Info("RewardedVideoManager: video ended");
}

// The placement is ignored: listeners tell requests apart by the source tag, so a request made
// with "heal" is answered with "heal" whatever placement the SDK names.
void RewardedVideoManager::RewardedVideoAdRewardedEvent(const platform::AdPlacement& /*placement*/) {
    PlayedVideo.Raise(playsource);
}

void RewardedVideoManager::RewardedVideoAdShowFailedEvent(const platform::AdError& /*error*/) {
    FailedPlayingVideo.Raise(playsource);
}

void RewardedVideoManager::RewardedVideoAdClickedEvent(const platform::AdPlacement& placement) {
    engine::Log::Info("RewardedVideoManager: ad clicked, reward " + placement.RewardName);
}

void RewardedVideoManager::RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("RewardedVideoManager: demand-only ad opened " + instanceId);
}

void RewardedVideoManager::RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("RewardedVideoManager: demand-only ad closed " + instanceId);
}

void RewardedVideoManager::RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("RewardedVideoManager: demand-only ad loaded " + instanceId);
}

// Raises the same outcome as the ordinary reward event, so listeners need not know which of the
// two SDK interfaces played the video. The tag is again the stored one, not the instance id.
void RewardedVideoManager::RewardedVideoAdRewardedDemandOnlyEvent(const std::string& /*instanceId*/) {
    PlayedVideo.Raise(playsource);
}

void RewardedVideoManager::RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                                    const platform::AdError& error) {
    engine::Log::Info("RewardedVideoManager: demand-only show failed " + instanceId + " code " +
                      std::to_string(error.Code) + " " + error.Description);
    FailedPlayingVideo.Raise(playsource);
}

void RewardedVideoManager::RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("RewardedVideoManager: demand-only ad clicked " + instanceId);
}

// A failed load counts as a failed video, just like a failed show, and reports the tag of the
// latest request.
void RewardedVideoManager::RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& /*instanceId*/,
                                                                    const platform::AdError& /*error*/) {
    FailedPlayingVideo.Raise(playsource);
}

} // namespace zoo
