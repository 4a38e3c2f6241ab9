/*
 * Drives a simulated rewarded-video service through its whole life and checks what it reports.
 * Tests call the service directly, move its clock by hand in frames of a sixtieth of a second,
 * then compare the text lines a listener recorded with the lines expected, in order. Calls change
 * the state at once, but their events wait for the next update, so a test must advance at least
 * one frame before it reads them. The usual order is init, two seconds of loading, show, five
 * seconds of playback, close. Later tests cover the log, the console commands and the component
 * that advances the service from a scene.
 */
#include "platform/AdMediation.h"

#include "engine/base/LogCapture.h"
#include "engine/scene/Scene.h"
#include "engine/system/FrameRunner.h"
#include "platform/AdMediationPump.h"
#include "platform/DeveloperConsole.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr AdUnit RewardedOnly[] = {AdUnit::RewardedVideo};
// A sixtieth has no exact binary form, so sums of many frames carry a small rounding error; that
// is why the remaining time is compared with a tolerance after playback has advanced.
constexpr double Frame = 1.0 / 60.0;

// Every event the SDK raises, as one line each.
struct Journal {
    // The listeners capture this, so a Journal must stay at one address while the service can
    // still raise events. A new event needs a listener here too, or the integration check's test,
    // which expects no warnings once a Journal is attached, will fail.
    explicit Journal(AdMediation& ads) {
        ads.OnRewardedVideoAdOpened.Add([this] { lines.push_back("opened"); });
        ads.OnRewardedVideoAdClosed.Add([this] { lines.push_back("closed"); });
        ads.OnRewardedVideoAvailabilityChanged.Add(
            [this](bool available) { lines.push_back(available ? "available" : "unavailable"); });
        ads.OnRewardedVideoAdStarted.Add([this] { lines.push_back("started"); });
        ads.OnRewardedVideoAdEnded.Add([this] { lines.push_back("ended"); });
        ads.OnRewardedVideoAdRewarded.Add([this](const AdPlacement& p) {
            lines.push_back("rewarded " + p.PlacementName + " " + p.RewardName + " " +
                            std::to_string(p.RewardAmount));
        });
        ads.OnRewardedVideoAdShowFailed.Add(
            [this](const AdError& e) { lines.push_back("show failed " + std::to_string(e.Code)); });
        ads.OnRewardedVideoAdClicked.Add(
            [this](const AdPlacement& p) { lines.push_back("clicked " + p.RewardName); });
        ads.OnRewardedVideoAdOpenedDemandOnly.Add(
            [this](const std::string& id) { lines.push_back("opened " + id); });
        ads.OnRewardedVideoAdClosedDemandOnly.Add(
            [this](const std::string& id) { lines.push_back("closed " + id); });
        ads.OnRewardedVideoAdLoadedDemandOnly.Add(
            [this](const std::string& id) { lines.push_back("loaded " + id); });
        ads.OnRewardedVideoAdRewardedDemandOnly.Add(
            [this](const std::string& id) { lines.push_back("rewarded " + id); });
        ads.OnRewardedVideoAdShowFailedDemandOnly.Add([this](const std::string& id, const AdError& e) {
            lines.push_back("show failed " + id + " " + std::to_string(e.Code));
        });
        ads.OnRewardedVideoAdClickedDemandOnly.Add(
            [this](const std::string& id) { lines.push_back("clicked " + id); });
        ads.OnRewardedVideoAdLoadFailedDemandOnly.Add([this](const std::string& id, const AdError& e) {
            lines.push_back("load failed " + id + " " + std::to_string(e.Code));
        });
    }
    // The lines since the last call.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    // Kept in the order the events were raised. Take swaps in an empty list, so each check sees
    // only what happened since the one before.
    std::vector<std::string> lines;
};

// Rounds to the nearest whole number of frames, because truncation could lose one when the
// division falls just short. For example, 1.9 seconds gives 114 frames and 0.1 gives 6, together
// the 120 frames of two seconds. Less than half a frame advances nothing.
void Advance(AdMediation& ads, double seconds) {
    for (long i = std::lround(seconds / Frame); i > 0; --i) {
        ads.Update(Frame);
    }
}

using Lines = std::vector<std::string>;

class AdMediationTest : public ::testing::Test {
protected:
    // Leaves a video ready and the journal empty, so a test's first lines come from its own
    // actions. A failed ASSERT returns only from this helper; the calling test still runs on.
    void InitAndLoad() {
        ads.Init("test-key", RewardedOnly);
        Advance(ads, AdMediation::LoadSeconds);
        ASSERT_TRUE(ads.IsRewardedVideoAvailable());
        journal.Take();
    }

    // Must be declared before journal, whose initializer subscribes to it: members are constructed
    // in declaration order.
    AdMediation ads;
    Journal journal{ads};
};

TEST_F(AdMediationTest, VideoIsAvailableTwoSecondsAfterInit) {
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.Init("test-key", RewardedOnly);
    EXPECT_TRUE(ads.IsInitialised());
    Advance(ads, 1.9);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    EXPECT_EQ(journal.Take(), Lines{});
    // These six frames end exactly on the two-second mark, so rounding in the summed frame times
    // must not delay the video by a frame.
    Advance(ads, 0.1);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    EXPECT_EQ(journal.Take(), Lines{"available"});
}

TEST_F(AdMediationTest, BadInitLoadsNothing) {
    struct Case {
        const char* key;
        bool withUnit;
        bool initialised;
        LogLevel level;
        const char* message;
    };
    // A bad key leaves the service uninitialised and logs an error. A good key without an ad unit
    // still counts as initialised, but nothing loads and the message is a plain one.
    const Case cases[] = {
        {"", true, false, LogLevel::Error, "key is empty"},
        {"key with spaces", true, false, LogLevel::Error, "malformed"},
        {"test-key", false, true, LogLevel::Plain, "no video will load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case needs a fresh object, since a second Init on the same one is answered with a
        // warning, as checked below.
        AdMediation sdk;
        LogCapture log;
        sdk.Init(c.key, c.withUnit ? std::span<const AdUnit>(RewardedOnly) : std::span<const AdUnit>());
        Advance(sdk, 5);
        EXPECT_EQ(sdk.IsInitialised(), c.initialised);
        EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
        EXPECT_TRUE(log.Contains(c.level, c.message));
    }
    LogCapture log;
    ads.Init("test-key", RewardedOnly);
    ads.Init("test-key", RewardedOnly);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "called again"));
}

TEST_F(AdMediationTest, RewardComesOnlyAfterTheWholeVideoAndClosingRaisesClosed) {
    InitAndLoad();
    ads.ShowRewardedVideo();
    // Nothing is raised from inside the call.
    EXPECT_EQ(journal.Take(), Lines{});
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Playing);
    EXPECT_DOUBLE_EQ(ads.SecondsLeft(), AdMediation::VideoSeconds);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.Update(Frame);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(journal.Take(), (Lines{"opened", "unavailable", "started"}));

    // One frame has already played, so 293 more make 294, which is 4.9 of the video's 5 seconds.
    Advance(ads, 4.9 - Frame);
    EXPECT_EQ(journal.Take(), Lines{});
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Playing);
    EXPECT_NEAR(ads.SecondsLeft(), 0.1, 1e-6);
    EXPECT_FALSE(ads.IsCloseControlShown());
    Advance(ads, 0.1);
    EXPECT_EQ(journal.Take(), (Lines{"ended", "rewarded DefaultRewardedVideo Reward 1"}));
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Finished);
    EXPECT_TRUE(ads.IsCloseControlShown());

    Advance(ads, 10); // the close control waits for the player
    EXPECT_EQ(journal.Take(), Lines{});
    ads.Close();
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Hidden);
    ads.Update(Frame);
    EXPECT_EQ(journal.Take(), Lines{"closed"});
    // Loading starts again at Close, and the update that delivered "closed" already counted as its
    // first frame. The remaining 119 complete the two seconds.
    Advance(ads, AdMediation::LoadSeconds - Frame);
    EXPECT_EQ(journal.Take(), Lines{"available"});
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(AdMediationTest, ClosingEarlyGivesNoReward) {
    InitAndLoad();
    ads.ShowRewardedVideo();
    // Clicked before any update has run, so the click waits behind the events of the show and is
    // reported after "started".
    ads.Click();
    Advance(ads, 3);
    // Three of the five seconds have played, so neither "ended" nor "rewarded" may appear. The
    // next video still loads during the ten seconds that follow.
    ads.Close();
    Advance(ads, 10);
    EXPECT_EQ(journal.Take(),
              (Lines{"opened", "unavailable", "started", "clicked Reward", "closed", "available"}));
    LogCapture log;
    ads.Close();
    ads.Click();
    Advance(ads, 1);
    EXPECT_EQ(journal.Take(), Lines{});
    // With no video on screen, Close and Click raise no event and log one warning each.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(AdMediationTest, FailureAndUnavailabilityPaths) {
    struct Case {
        const char* name;
        std::function<void(AdMediation&)> arrange;
        Lines expected;
    };
    // Each arrange step sets up a state, then the loop makes the show call under test. The codes
    // tell the causes apart: 1 not initialised, 2 no video to show, 3 set to fail, 4 already
    // showing.
    const Case cases[] = {
        {"not initialised", [](AdMediation&) {}, {"show failed 1"}},
        {"showing fails",
         [](AdMediation& sdk) {
             sdk.Init("test-key", RewardedOnly);
             Advance(sdk, 2);
             sdk.SetShowFails(true);
         },
         {"available", "show failed 3"}},
        {"videos unavailable",
         [](AdMediation& sdk) {
             sdk.SetVideosUnavailable(true);
             sdk.Init("test-key", RewardedOnly);
             Advance(sdk, 10);
         },
         {"show failed 2"}},
        {"withdrawn",
         [](AdMediation& sdk) {
             sdk.Init("test-key", RewardedOnly);
             Advance(sdk, 2);
             sdk.SetVideosUnavailable(true);
         },
         {"available", "unavailable", "show failed 2"}},
        {"already showing",
         [](AdMediation& sdk) {
             sdk.Init("test-key", RewardedOnly);
             Advance(sdk, 2);
             // The first video keeps playing when the loop's second call fails, so the failure
             // line falls between "started" and "ended" and the reward is still given.
             sdk.ShowRewardedVideo();
         },
         {"available", "opened", "unavailable", "started", "show failed 4", "ended",
          "rewarded DefaultRewardedVideo Reward 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMediation sdk;
        Journal events(sdk);
        c.arrange(sdk);
        sdk.ShowRewardedVideo();
        Advance(sdk, 10);
        EXPECT_EQ(events.Take(), c.expected);
        // Only the "already showing" case has a video on screen at the end: it has finished, but
        // nothing closed it.
        EXPECT_EQ(sdk.VideoState() == RewardedVideoState::Hidden, std::string(c.name) != "already showing");
    }
}

TEST_F(AdMediationTest, VideosReturnTwoSecondsAfterBecomingAvailableAgain) {
    ads.SetVideosUnavailable(true);
    ads.Init("test-key", RewardedOnly);
    Advance(ads, 5);
    // Loading starts afresh here. The five seconds spent unavailable do not count, so 1.9 more are
    // not enough.
    ads.SetVideosUnavailable(false);
    Advance(ads, 1.9);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    Advance(ads, 0.1);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    EXPECT_EQ(journal.Take(), Lines{"available"});
}

TEST_F(AdMediationTest, DemandOnlyModeRaisesTheDemandOnlyEvents) {
    ads.SetDemandOnlyInstance("instance-7");
    InitAndLoad();
    ads.ShowRewardedVideo();
    ads.Click();
    Advance(ads, AdMediation::VideoSeconds);
    ads.Close();
    ads.Update(Frame);
    // In this mode the events carry the instance id, and no availability, started or ended lines
    // appear.
    EXPECT_EQ(journal.Take(),
              (Lines{"opened instance-7", "clicked instance-7", "rewarded instance-7", "closed instance-7"}));

    AdMediation failing;
    Journal events(failing);
    failing.SetDemandOnlyInstance("instance-8");
    failing.SetVideosUnavailable(true);
    failing.Init("test-key", RewardedOnly);
    Advance(failing, 10);
    failing.ShowRewardedVideo();
    failing.Update(Frame);
    // Ten seconds without videos give a single load failure, not one per retry or frame. In
    // ordinary mode the same setup raises nothing until the show call.
    EXPECT_EQ(events.Take(), (Lines{"load failed instance-8 5", "show failed instance-8 2"}));
}

TEST_F(AdMediationTest, PausingFreezesLoadingAndPlayback) {
    ads.Init("test-key", RewardedOnly);
    ads.OnApplicationPause(true);
    // Updates keep arriving during the pause, but their time must not count towards loading.
    Advance(ads, 10);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.OnApplicationPause(false);
    Advance(ads, 2);
    ads.ShowRewardedVideo();
    Advance(ads, 1);
    ads.OnApplicationPause(true);
    Advance(ads, 10);
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Playing);
    // One second played before the pause, so four of the five remain however long the pause lasts.
    EXPECT_NEAR(ads.SecondsLeft(), 4.0, 1e-6);
    ads.OnApplicationPause(false);
    Advance(ads, 4);
    EXPECT_EQ(ads.VideoState(), RewardedVideoState::Finished);
}

TEST_F(AdMediationTest, AThrowingListenerIsLoggedAndTheOtherEventsStillCome) {
    // Added after the journal's own listener. The exception must not escape Update, nor stop the
    // events queued behind "opened".
    ads.OnRewardedVideoAdOpened.Add([] { throw std::runtime_error("listener broke"); });
    InitAndLoad();
    LogCapture log;
    ads.ShowRewardedVideo();
    ads.Update(Frame);
    EXPECT_EQ(journal.Take(), (Lines{"opened", "unavailable", "started"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "listener broke"));
}

TEST(AdMediation, TheApplicationKeyNeverReachesTheLog) {
    const std::string key = "Secret-Key_4711";
    LogCapture log;
    AdMediation ads;
    DeveloperConsole console(true);
    ads.AddConsoleCommands(console);
    ads.ValidateIntegration();
    // The calls around this one cover the paths that write text: the check before and after Init,
    // the status command, a full showing and a repeated Init.
    ads.Init(key, RewardedOnly);
    ads.ValidateIntegration();
    console.Execute("ads status");
    Advance(ads, 2);
    ads.ShowRewardedVideo();
    Advance(ads, 6);
    ads.Close();
    ads.Update(Frame);
    ads.Init(key, RewardedOnly);
    // Proves that the capture received messages; with an empty log the loop below would pass
    // without checking anything.
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "initialised"));
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.Text.find(key), std::string::npos) << entry.Text;
        EXPECT_EQ(entry.Text.find(AdMediation::ConfiguredAppKey()), std::string::npos) << entry.Text;
    }
    for (const std::string& line : console.Output()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
    // An empty text is found at position 0 of any string, so an empty configured key would fail
    // the search above without a leak. This check tells the two apart.
    EXPECT_FALSE(AdMediation::ConfiguredAppKey().empty());
}

TEST(AdMediation, IntegrationCheckNamesEventsWithoutAListener) {
    AdMediation ads;
    {
        // The inner block ends this capture before the second one starts, so the warnings expected
        // here stay out of the zero count below.
        LogCapture log;
        ads.ValidateIntegration();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "RewardedVideoAdRewarded"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "RewardedVideoAdLoadFailedDemandOnly"));
    }
    Journal journal(ads);
    LogCapture log;
    ads.ValidateIntegration();
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "every event has a listener"));
}

TEST(AdMediation, ConsoleCommandsChangeTheSettings) {
    AdMediation ads;
    DeveloperConsole console(true);
    ads.AddConsoleCommands(console);
    EXPECT_TRUE(console.Execute("ads unavailable on"));
    EXPECT_TRUE(console.Execute("ads showfail on"));
    EXPECT_TRUE(console.Execute("ads demandonly inst-1"));
    EXPECT_TRUE(ads.VideosUnavailable());
    EXPECT_TRUE(ads.ShowFails());
    EXPECT_EQ(ads.DemandOnlyInstance(), "inst-1");
    // The word "off" clears the instance, so it cannot serve as an instance id.
    EXPECT_TRUE(console.Execute("ads demandonly off"));
    EXPECT_TRUE(console.Execute("ads showfail off"));
    EXPECT_TRUE(ads.DemandOnlyInstance().empty());
    EXPECT_FALSE(ads.ShowFails());
    EXPECT_TRUE(console.Execute("ads"));
    // The bare command prints the settings, with the demand-only one last.
    EXPECT_EQ(console.Output().back(), "demandonly: off");
    // A bad value, an unknown subcommand and a surplus argument must each be refused with the
    // usage text.
    for (const char* bad : {"ads unavailable maybe", "ads fly", "ads status now"}) {
        EXPECT_FALSE(console.Execute(bad)) << bad;
        EXPECT_NE(console.Output().back().find("usage: ads"), std::string::npos) << console.Output().back();
    }
}

TEST(AdMediation, ThePumpAdvancesItWithTheScenesFrames) {
    AdMediation ads;
    engine::Scene scene;
    // From here on only the scene's frames move the clock, as the test never calls Update itself.
    // The service is declared before the scene, so it outlives the component that refers to it.
    scene.CreateGameObject("ads").AddComponent<AdMediationPump>(ads);
    ads.Init("test-key", RewardedOnly);
    engine::FrameRunner runner(scene);
    runner.RunFor(1.9);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    runner.RunFor(0.1);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

} // namespace
