#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "platform/AdError.h"
#include "platform/AdPlacement.h"

#include <string>
#include <vector>

namespace platform {
class AdMediation;
} // namespace platform

namespace zoo {

// The game's only contact with the ad mediation SDK: it initialises the rewarded-video unit, passes
// the application's pause state on, starts videos on request and turns the SDK's events into three
// outcomes for the requester. Every request carries a source tag ("heal", "claim") that comes back
// unchanged with its outcome:
//
//   PlayedVideo(source)        the player earned the reward
//   FailedPlayingVideo(source) the video failed to load or to show
//   NoVideoAvailable(source)   no video could be started; raised synchronously inside PlayVideo,
//                              and then neither of the two above follows for that request
//
// A video closed before its reward raises nothing at all. The outcomes are class-level so listeners
// can attach before the component exists; they outlive scenes, so listeners keep the connection
// from AddScoped. Only the latest request's tag is kept: a second request before the first video
// reports back makes the first video's events carry the second tag.
class RewardedVideoManager : public engine::Component {
public:
    // Set when the component starts.
    static inline RewardedVideoManager* instance = nullptr;

    static inline engine::Event<std::string> PlayedVideo;
    static inline engine::Event<std::string> FailedPlayingVideo;
    static inline engine::Event<std::string> NoVideoAvailable;

    // Set in the scene editor: the SDK, owned by the application and outliving the scene. Required
    // when the component is enabled (std::logic_error otherwise).
    platform::AdMediation* Ads = nullptr;

    // Stores the tag and shows a video. Before the manager has started there is nobody to ask, so
    // the request is answered with NoVideoAvailable.
    static void PlayVideo(const std::string& source);
    // Shows a video when the SDK has one; otherwise logs it and raises NoVideoAvailable.
    void ShowVideo();

    // Subscribes to the SDK's events, once for the manager's life.
    void OnEnable() override;
    // Runs the SDK's integration check and initialises the rewarded-video unit with the build's key.
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const platform::AdPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const platform::AdError& error);
    void RewardedVideoAdClickedEvent(const platform::AdPlacement& placement);
    void RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdRewardedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                  const platform::AdError& error);
    void RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                  const platform::AdError& error);

    platform::AdMediation& Sdk() const;

    std::string playsource;
    // The SDK outlives the scene: these end the subscriptions with the manager.
    std::vector<engine::ScopedConnection> sdkConnections;
};

} // namespace zoo
