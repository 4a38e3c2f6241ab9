/*
 * Simulates a rewarded-video network with two timers, one for loading and one for playback, that
 * never run at the same time. Init starts the first load, showing uses up the loaded video, and
 * Close starts the next load. Calls such as ShowRewardedVideo, Close and Click change the state at
 * once but put their events in a pending list, which Update raises after advancing the timers.
 * Listeners therefore hear nothing until Update runs. The console command works through the same
 * setters that tests and scripts call.
 */
#include "platform/AdMediation.h"

#include "engine/base/Log.h"
#include "platform/DeveloperConsole.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#ifndef ZOO_AD_APP_KEY
// Lets the file compile when the build defines no key; a definition from the build takes
// precedence.
#define ZOO_AD_APP_KEY ""
#endif

using engine::Log;

namespace platform {

namespace {

// Timers end within this of zero, so 120 frames of 1/60 s make 2 s despite rounding.
constexpr double TimerSlack = 1e-9;

// True for an empty key as well, since all_of holds for an empty range, so Init tests for that
// case first.
bool IsWellFormedKey(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

const char* OnOff(bool value) {
    return value ? "on" : "off";
}

// Matches exactly and by case: "ON" or an empty text gives nullopt, which sends RunCommand on to
// its usage error.
std::optional<bool> ParseOnOff(std::string_view text) {
    if (text == "on" || text == "off") {
        return text == "on";
    }
    return std::nullopt;
}

} // namespace

AdMediation::AdMediation() : placement{"DefaultRewardedVideo", "Reward", 1} {}

std::string AdMediation::ConfiguredAppKey() {
    return ZOO_AD_APP_KEY;
}

std::string AdMediation::GetVersion() const {
    return "1.0.0-desktop";
}

// Only reads state and writes to the log, so it can run before Init as well as after.
void AdMediation::ValidateIntegration() const {
    Log::Info("AdMediation integration check: SDK " + GetVersion() + ", simulated rewarded-video network");
    if (ConfiguredAppKey().empty()) {
        Log::Warning("AdMediation integration check: the build sets no application key (ZOO_AD_APP_KEY)");
    } else {
        Log::Info("AdMediation integration check: application key configured");
    }
    Log::Info(std::string("AdMediation integration check: initialised: ") + (initialised ? "yes" : "no"));
    // HasListeners is sampled here, so listeners added later are not counted. A new event needs a
    // row in this table, or the check says nothing about it.
    const std::pair<const char*, bool> events[] = {
        {"RewardedVideoAdOpened", OnRewardedVideoAdOpened.HasListeners()},
        {"RewardedVideoAdClosed", OnRewardedVideoAdClosed.HasListeners()},
        {"RewardedVideoAvailabilityChanged", OnRewardedVideoAvailabilityChanged.HasListeners()},
        {"RewardedVideoAdStarted", OnRewardedVideoAdStarted.HasListeners()},
        {"RewardedVideoAdEnded", OnRewardedVideoAdEnded.HasListeners()},
        {"RewardedVideoAdRewarded", OnRewardedVideoAdRewarded.HasListeners()},
        {"RewardedVideoAdShowFailed", OnRewardedVideoAdShowFailed.HasListeners()},
        {"RewardedVideoAdClicked", OnRewardedVideoAdClicked.HasListeners()},
        {"RewardedVideoAdOpenedDemandOnly", OnRewardedVideoAdOpenedDemandOnly.HasListeners()},
        {"RewardedVideoAdClosedDemandOnly", OnRewardedVideoAdClosedDemandOnly.HasListeners()},
        {"RewardedVideoAdLoadedDemandOnly", OnRewardedVideoAdLoadedDemandOnly.HasListeners()},
        {"RewardedVideoAdRewardedDemandOnly", OnRewardedVideoAdRewardedDemandOnly.HasListeners()},
        {"RewardedVideoAdShowFailedDemandOnly", OnRewardedVideoAdShowFailedDemandOnly.HasListeners()},
        {"RewardedVideoAdClickedDemandOnly", OnRewardedVideoAdClickedDemandOnly.HasListeners()},
        {"RewardedVideoAdLoadFailedDemandOnly", OnRewardedVideoAdLoadFailedDemandOnly.HasListeners()},
    };
    std::string missing;
    for (const auto& [name, listened] : events) {
        if (!listened) {
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    }
    if (missing.empty()) {
        Log::Info("AdMediation integration check: every event has a listener");
    } else {
        Log::Warning("AdMediation integration check: events without a listener: " + missing);
    }
}

// A refused key leaves initialised false, so a later call with a good key still works. After the
// first success, further calls change nothing.
void AdMediation::Init(std::string_view appKey, std::span<const AdUnit> adUnits) {
    if (initialised) {
        Log::Warning("AdMediation: Init was called again and is ignored");
        return;
    }
    // The key itself stays out of every message.
    if (appKey.empty()) {
        Log::Error("AdMediation: Init failed: the application key is empty");
        return;
    }
    if (!IsWellFormedKey(appKey)) {
        Log::Error(
            "AdMediation: Init failed: the application key is malformed (letters, digits, '-' and '_' only)");
        return;
    }
    // This flag and rewardedUnit must both be set before StartLoading, which returns without
    // loading while either is false.
    initialised = true;
    rewardedUnit = std::find(adUnits.begin(), adUnits.end(), AdUnit::RewardedVideo) != adUnits.end();
    Log::Info(rewardedUnit ? "AdMediation: initialised for rewarded videos"
                           : "AdMediation: initialised without the rewarded-video unit; no video will load");
    StartLoading();
}

// Stops the two timers only; Update still raises events that are already queued while paused.
void AdMediation::OnApplicationPause(bool value) {
    paused = value;
    Log::Info(std::string("AdMediation: application paused: ") + (value ? "true" : "false"));
}

bool AdMediation::IsRewardedVideoAvailable() const {
    return initialised && loadState == LoadState::Loaded && videoState == RewardedVideoState::Hidden;
}

// The order of the checks decides which error is reported. During playback loadState is Idle too,
// so testing it before videoState would report NoVideoAvailable instead of AlreadyShowing.
void AdMediation::ShowRewardedVideo() {
    if (!initialised) {
        FailShow(AdError::NotInitialised, "the SDK is not initialised");
    } else if (videoState != RewardedVideoState::Hidden) {
        FailShow(AdError::AlreadyShowing, "a rewarded video is already showing");
    } else if (showFails) {
        FailShow(AdError::ShowFailed, "the video could not be shown (showing is set to fail)");
    } else if (loadState != LoadState::Loaded) {
        FailShow(AdError::NoVideoAvailable, "no rewarded video is available to show");
    } else {
        // The loaded video is used up. Idle keeps Update from loading another one until Close
        // calls StartLoading.
        loadState = LoadState::Idle;
        videoState = RewardedVideoState::Playing;
        secondsLeft = VideoSeconds;
        Log::Info("AdMediation: showing a rewarded video for the placement " + placement.PlacementName);
        if (DemandOnly()) {
            // The id is copied into the closure, so the event names the instance that was set at
            // the time of the call, even if the setting changes before the next Update.
            Queue("RewardedVideoAdOpenedDemandOnly",
                  [this, id = demandOnlyInstance] { OnRewardedVideoAdOpenedDemandOnly.Raise(id); });
        } else {
            Queue("RewardedVideoAdOpened", [this] { OnRewardedVideoAdOpened.Raise(); });
            Queue("RewardedVideoAvailabilityChanged",
                  [this] { OnRewardedVideoAvailabilityChanged.Raise(false); });
            Queue("RewardedVideoAdStarted", [this] { OnRewardedVideoAdStarted.Raise(); });
        }
    }
}

// Never grants a reward itself: Update has already queued it when playback reached its end, so
// closing early simply means that it was never queued.
void AdMediation::Close() {
    if (videoState == RewardedVideoState::Hidden) {
        Log::Warning("AdMediation: Close with no video showing is ignored");
        return;
    }
    if (videoState == RewardedVideoState::Playing) {
        Log::Info("AdMediation: the video was closed before its end: no reward");
    }
    // Must come before StartLoading below, which does nothing unless the video is hidden.
    videoState = RewardedVideoState::Hidden;
    secondsLeft = 0;
    if (DemandOnly()) {
        Queue("RewardedVideoAdClosedDemandOnly",
              [this, id = demandOnlyInstance] { OnRewardedVideoAdClosedDemandOnly.Raise(id); });
    } else {
        Queue("RewardedVideoAdClosed", [this] { OnRewardedVideoAdClosed.Raise(); });
    }
    StartLoading();
}

// Also accepted while a finished video waits to be closed. It changes no state and only queues the
// event.
void AdMediation::Click() {
    if (videoState == RewardedVideoState::Hidden) {
        Log::Warning("AdMediation: Click with no video showing is ignored");
        return;
    }
    if (DemandOnly()) {
        Queue("RewardedVideoAdClickedDemandOnly",
              [this, id = demandOnlyInstance] { OnRewardedVideoAdClickedDemandOnly.Raise(id); });
    } else {
        Queue("RewardedVideoAdClicked", [this, p = placement] { OnRewardedVideoAdClicked.Raise(p); });
    }
}

// A delta of zero or less, or a paused application, skips the timers but still delivers the queued
// events. Time beyond the end of a timer is dropped: a 3 s step ends a 2 s load, and the extra
// second is not carried over.
void AdMediation::Update(double deltaSeconds) {
    if (!paused && deltaSeconds > 0) {
        if (loadState == LoadState::Loading) {
            loadLeft -= deltaSeconds;
            if (loadLeft <= TimerSlack) {
                // The setting is read only when the load time is up, so switching it on halfway
                // through a load makes that load fail at its normal end. Without a demand-only
                // instance the failure raises no event.
                if (videosUnavailable) {
                    loadState = LoadState::Failed;
                    if (DemandOnly()) {
                        Queue("RewardedVideoAdLoadFailedDemandOnly",
                              [this, id = demandOnlyInstance,
                               error = AdError{AdError::LoadFailed,
                                               "no video could be loaded (videos are set to be "
                                               "unavailable)"}] {
                                  OnRewardedVideoAdLoadFailedDemandOnly.Raise(id, error);
                              });
                    }
                } else {
                    loadState = LoadState::Loaded;
                    if (DemandOnly()) {
                        Queue("RewardedVideoAdLoadedDemandOnly", [this, id = demandOnlyInstance] {
                            OnRewardedVideoAdLoadedDemandOnly.Raise(id);
                        });
                    } else {
                        Queue("RewardedVideoAvailabilityChanged",
                              [this] { OnRewardedVideoAvailabilityChanged.Raise(true); });
                    }
                }
            }
        }
        if (videoState == RewardedVideoState::Playing) {
            secondsLeft -= deltaSeconds;
            if (secondsLeft <= TimerSlack) {
                secondsLeft = 0;
                // The state changes before the events are raised, so a listener to the reward
                // already finds the close control shown and may call Close.
                videoState = RewardedVideoState::Finished;
                if (DemandOnly()) {
                    Queue("RewardedVideoAdRewardedDemandOnly",
                          [this, id = demandOnlyInstance] { OnRewardedVideoAdRewardedDemandOnly.Raise(id); });
                } else {
                    Queue("RewardedVideoAdEnded", [this] { OnRewardedVideoAdEnded.Raise(); });
                    Queue("RewardedVideoAdRewarded",
                          [this, p = placement] { OnRewardedVideoAdRewarded.Raise(p); });
                }
            }
        }
    }
    // What listeners cause while this batch is raised waits for the next Update.
    std::vector<Pending> batch = std::exchange(pending, {});
    // Events run in the order they were queued. Looping over a separate vector keeps the iteration
    // valid when a listener calls back into this class and Queue grows pending.
    for (const Pending& event : batch) {
        try {
            event.raise();
        } catch (const std::exception& e) {
            Log::Error(std::string("AdMediation: a listener of ") + event.name + " failed: " + e.what());
        }
    }
}

// Acts at once only on a loaded video or a failed load. In the other states just the flag changes,
// and the next load to finish takes it into account.
void AdMediation::SetVideosUnavailable(bool value) {
    videosUnavailable = value;
    if (value && loadState == LoadState::Loaded) {
        Withdraw();
    } else if (!value && loadState == LoadState::Failed) {
        // The retry waits the full LoadSeconds again. A failed load stays failed until this call,
        // as nothing else restarts it.
        StartLoading();
    }
}

// Returns silently when loading is not possible, so callers need no checks of their own. Otherwise
// it restarts the timer from the full LoadSeconds.
void AdMediation::StartLoading() {
    if (!initialised || !rewardedUnit || videoState != RewardedVideoState::Hidden) {
        return;
    }
    loadState = LoadState::Loading;
    loadLeft = LoadSeconds;
}

// Expects a loaded video; SetVideosUnavailable checks that first. In demand-only mode no event
// reports the loss, and it shows up in IsRewardedVideoAvailable or in the next attempt to show.
void AdMediation::Withdraw() {
    loadState = LoadState::Failed;
    if (!DemandOnly()) {
        Queue("RewardedVideoAvailabilityChanged",
              [this] { OnRewardedVideoAvailabilityChanged.Raise(false); });
    }
}

// Leaves loadState and videoState alone, so a video that was loaded when showing was set to fail
// can still be shown once that setting is off.
void AdMediation::FailShow(int code, std::string description) {
    Log::Info("AdMediation: showing a rewarded video failed: " + description);
    // The description is moved from here, so the log line above has to come first.
    AdError error{code, std::move(description)};
    if (DemandOnly()) {
        Queue("RewardedVideoAdShowFailedDemandOnly", [this, id = demandOnlyInstance, error] {
            OnRewardedVideoAdShowFailedDemandOnly.Raise(id, error);
        });
    } else {
        Queue("RewardedVideoAdShowFailed", [this, error] { OnRewardedVideoAdShowFailed.Raise(error); });
    }
}

// Pending keeps the bare pointer, so name must outlive the queue; the callers pass string
// literals. The closure runs after the caller has returned, so it must hold copies of that
// caller's locals.
void AdMediation::Queue(const char* name, std::function<void()> raise) {
    pending.push_back({name, std::move(raise)});
}

// A video on screen takes precedence over the load state. Idle and Failed both read "none".
std::string AdMediation::Status() const {
    const char* video = videoState == RewardedVideoState::Playing    ? "playing"
                        : videoState == RewardedVideoState::Finished ? "finished, waiting for close"
                        : loadState == LoadState::Loaded             ? "available"
                        : loadState == LoadState::Loading            ? "loading"
                                                                     : "none";
    return std::string("initialised: ") + (initialised ? "yes" : "no") + "\nvideo: " + video +
           "\nunavailable: " + OnOff(videosUnavailable) + "\nshowfail: " + OnOff(showFails) +
           "\ndemandonly: " + (DemandOnly() ? demandOnlyInstance : std::string("off"));
}

// Splits at the first space: "demandonly  x1" gives the verb "demandonly" and, once the extra
// space is trimmed, the value "x1". Trailing spaces are kept, so "showfail on " is refused.
std::string AdMediation::RunCommand(std::string_view arguments) {
    const std::size_t space = arguments.find(' ');
    const std::string_view verb = arguments.substr(0, space);
    std::string_view value =
        space == std::string_view::npos ? std::string_view() : arguments.substr(space + 1);
    // find_first_not_of returns npos for an empty or all-space value. The min turns that into the
    // full length, as remove_prefix must not go past the end.
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    if ((verb.empty() || verb == "status") && value.empty()) {
        return Status();
    }
    const std::optional<bool> onOff = ParseOnOff(value);
    if (verb == "unavailable" && onOff) {
        SetVideosUnavailable(*onOff);
        return std::string("unavailable: ") + OnOff(videosUnavailable);
    }
    if (verb == "showfail" && onOff) {
        SetShowFails(*onOff);
        return std::string("showfail: ") + OnOff(showFails);
    }
    // "off" is taken as the switch, so it cannot be used as an instance id here. An id with a
    // space inside it is refused.
    if (verb == "demandonly" && !value.empty() && value.find(' ') == std::string_view::npos) {
        SetDemandOnlyInstance(value == "off" ? std::string() : std::string(value));
        return "demandonly: " + (DemandOnly() ? demandOnlyInstance : std::string("off"));
    }
    // Reached by an unknown verb and by a known verb whose value is missing or does not fit.
    throw std::invalid_argument(
        "usage: ads [status | unavailable on|off | showfail on|off | demandonly ID|off]");
}

void AdMediation::AddConsoleCommands(DeveloperConsole& console) {
    // The handler captures this, so the object must outlive any use of the command.
    console.AddCommand("ads",
                       "rewarded videos: status | unavailable on|off | showfail on|off | demandonly ID|off",
                       [this](std::string_view arguments) { return RunCommand(arguments); });
}

} // namespace platform
