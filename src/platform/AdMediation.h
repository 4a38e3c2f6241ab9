#pragma once

#include "engine/base/Event.h"
#include "platform/AdError.h"
#include "platform/AdPlacement.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class DeveloperConsole;

enum class AdUnit : std::uint8_t { RewardedVideo };

// The full-screen rewarded video as the front end draws it.
enum class RewardedVideoState : std::uint8_t {
    Hidden,
    Playing,  // SecondsLeft() counts down; Close() now ends it without a reward
    Finished, // the reward was given; the close control is shown and waits for Close()
};

// The ad mediation SDK of the desktop: a simulated network whose rewarded videos load in LoadSeconds
// after Init and after each video closes, and play for VideoSeconds.
//
// Events are raised only from Update, on the main thread, never from inside a call the game makes:
// what a call causes (opening, failing, closing) is raised by the next Update. Normally the events
// without "DemandOnly" in their name are raised; after SetDemandOnlyInstance the demand-only ones are,
// with that instance id.
// A listener that throws is logged as an error and the other events are still raised.
// The application key is checked at Init and then forgotten: it is never logged, stored or exposed.
class AdMediation {
public:
    static constexpr double LoadSeconds = 2.0;
    static constexpr double VideoSeconds = 5.0;

    AdMediation();

    // The key this build was configured with (the build setting ZOO_AD_APP_KEY), for Init and nothing else.
    static std::string ConfiguredAppKey();

    // Writes the SDK's view of its integration to the log: version, configured key present or not,
    // whether it is initialised, and which events have no listener.
    void ValidateIntegration() const;
    std::string GetVersion() const;
    // Starts loading rewarded videos when adUnits holds the rewarded-video unit. An empty or malformed key
    // is an error in the log (and nothing loads); a second Init is ignored with a warning.
    void Init(std::string_view appKey, std::span<const AdUnit> adUnits);
    // While paused, loading and playback stand still.
    void OnApplicationPause(bool paused);
    bool IsRewardedVideoAvailable() const;
    // Shows the default placement's video; when none can be shown the show-failed event follows.
    void ShowRewardedVideo();

    // What the front end draws and the controls it offers.
    RewardedVideoState VideoState() const { return videoState; }
    double SecondsLeft() const { return videoState == RewardedVideoState::Playing ? secondsLeft : 0.0; }
    bool IsCloseControlShown() const { return videoState == RewardedVideoState::Finished; }
    // Closes the video: with the reward when it had finished, without one when it was still playing.
    void Close();
    // The player tapped the playing video.
    void Click();

    // Advances loading and playback by the frame's seconds and raises what is due.
    void Update(double deltaSeconds);

    // Settings for tests, scripts and the console.
    // Unavailable: no video loads; an available one is withdrawn.
    void SetVideosUnavailable(bool value);
    bool VideosUnavailable() const { return videosUnavailable; }
    // Every show fails with AdError::ShowFailed.
    void SetShowFails(bool value) { showFails = value; }
    bool ShowFails() const { return showFails; }
    // Empty: the normal events; otherwise the demand-only events for this instance.
    void SetDemandOnlyInstance(std::string instanceId) { demandOnlyInstance = std::move(instanceId); }
    const std::string& DemandOnlyInstance() const { return demandOnlyInstance; }

    // "ads" with status, unavailable on|off, showfail on|off, demandonly ID|off.
    void AddConsoleCommands(DeveloperConsole& console);

    bool IsInitialised() const { return initialised; }
    bool IsPaused() const { return paused; }
    const AdPlacement& DefaultPlacement() const { return placement; }

    engine::Event<> OnRewardedVideoAdOpened;
    engine::Event<> OnRewardedVideoAdClosed;
    engine::Event<bool> OnRewardedVideoAvailabilityChanged;
    engine::Event<> OnRewardedVideoAdStarted;
    engine::Event<> OnRewardedVideoAdEnded;
    engine::Event<const AdPlacement&> OnRewardedVideoAdRewarded;
    engine::Event<const AdError&> OnRewardedVideoAdShowFailed;
    engine::Event<const AdPlacement&> OnRewardedVideoAdClicked;
    engine::Event<const std::string&> OnRewardedVideoAdOpenedDemandOnly;
    engine::Event<const std::string&> OnRewardedVideoAdClosedDemandOnly;
    engine::Event<const std::string&> OnRewardedVideoAdLoadedDemandOnly;
    engine::Event<const std::string&> OnRewardedVideoAdRewardedDemandOnly;
    engine::Event<const std::string&, const AdError&> OnRewardedVideoAdShowFailedDemandOnly;
    engine::Event<const std::string&> OnRewardedVideoAdClickedDemandOnly;
    engine::Event<const std::string&, const AdError&> OnRewardedVideoAdLoadFailedDemandOnly;

private:
    enum class LoadState : std::uint8_t { Idle, Loading, Loaded, Failed };

    struct Pending {
        const char* name;
        std::function<void()> raise;
    };

    bool DemandOnly() const { return !demandOnlyInstance.empty(); }
    void StartLoading();
    void Withdraw();
    void FailShow(int code, std::string description);
    void Queue(const char* name, std::function<void()> raise);
    std::string Status() const;
    std::string RunCommand(std::string_view arguments);

    AdPlacement placement;
    bool initialised = false;
    bool rewardedUnit = false;
    bool paused = false;
    bool videosUnavailable = false;
    bool showFails = false;
    std::string demandOnlyInstance;
    LoadState loadState = LoadState::Idle;
    double loadLeft = 0;
    RewardedVideoState videoState = RewardedVideoState::Hidden;
    double secondsLeft = 0;
    std::vector<Pending> pending;
};

} // namespace platform
