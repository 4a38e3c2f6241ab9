/*
 * Drives a rewarded-video manager through a simulated ad SDK, frame by frame, and checks which
 * outcome each request ends in. A test calls the static PlayVideo with a tag. The runner then
 * advances the scene, whose pump component is given the same SDK object the test holds. The
 * manager's static events come back through the fixture's listeners into one ordered list, so a
 * missing, doubled or wrongly tagged outcome shows up as a list mismatch. Tests that need a video
 * call StartAndLoad before requesting one.
 */
#include "services/RewardedVideoManager.h"

#include "engine/base/LogCapture.h"
#include "engine/scene/Scene.h"
#include "engine/system/FrameRunner.h"
#include "platform/AdMediation.h"
#include "platform/AdMediationPump.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using platform::AdMediation;
using zoo::RewardedVideoManager;

// A scene holding the manager over an SDK that outlives it, with every outcome recorded in order as
// "played:tag", "failed:tag" or "none:tag".
class RewardedVideoManagerTest : public ::testing::Test {
protected:
    RewardedVideoManagerTest() {
        // The events are static and outlive each test, so the listeners are held as scoped
        // connections; one left behind would write through a dangling fixture pointer.
        connections.push_back(RewardedVideoManager::PlayedVideo.AddScoped(Record("played")));
        connections.push_back(RewardedVideoManager::FailedPlayingVideo.AddScoped(Record("failed")));
        connections.push_back(RewardedVideoManager::NoVideoAvailable.AddScoped(Record("none")));
        engine::Scene::BuildScope build(*scene);
        engine::GameObject& object = scene->CreateGameObject("Ads");
        object.AddComponent<platform::AdMediationPump>(ads);
        manager = &object.AddComponent<RewardedVideoManager>();
        manager->Ads = &ads;
    }

    std::function<void(std::string)> Record(std::string outcome) {
        return [this, outcome](const std::string& source) { outcomes.push_back(outcome + ":" + source); };
    }

    // Starts the manager and lets the first video load.
    void StartAndLoad() {
        // The extra tenth of a second carries the run past the load time rather than stopping
        // right on it.
        runner.RunFor(AdMediation::LoadSeconds + 0.1);
        ASSERT_TRUE(ads.IsRewardedVideoAvailable());
    }

    engine::LogCapture log;
    AdMediation ads;
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    // Holds a reference to the scene, so it is unusable once a test resets that pointer.
    engine::FrameRunner runner{*scene};
    RewardedVideoManager* manager = nullptr;
    std::vector<std::string> outcomes;
    // Declared last and so destroyed first: the listeners are gone before the list they write to,
    // and before the scene and the SDK.
    std::vector<engine::ScopedConnection> connections;
};

TEST_F(RewardedVideoManagerTest, StartInitialisesTheRewardedUnitWithoutLoggingTheKey) {
    runner.RunFrame();
    EXPECT_EQ(RewardedVideoManager::instance, manager);
    EXPECT_TRUE(ads.IsInitialised());
    // The SDK's own check sees every one of its events listened to.
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "every event has a listener"));
    const std::string key = AdMediation::ConfiguredAppKey();
    // An empty key would be found at position 0 of every entry and fail the loop below for the
    // wrong reason.
    ASSERT_FALSE(key.empty());
    for (const engine::LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.Text.find(key), std::string::npos) << entry.Text;
    }
}

TEST_F(RewardedVideoManagerTest, RewardedHealVideoRaisesPlayedVideoOnceAndClosingAddsNothing) {
    StartAndLoad();
    RewardedVideoManager::PlayVideo("heal");
    runner.RunFor(AdMediation::VideoSeconds + 0.1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"played:heal"});
    ads.Close();
    runner.RunFrames(3);
    EXPECT_EQ(outcomes, std::vector<std::string>{"played:heal"});
}

TEST_F(RewardedVideoManagerTest, VideoClosedBeforeItsEndRaisesNothing) {
    StartAndLoad();
    RewardedVideoManager::PlayVideo("heal");
    runner.RunFor(1.0);
    ads.Close();
    // Together with the second already played, this passes the point where an unclosed video would
    // have paid out.
    runner.RunFor(AdMediation::VideoSeconds);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(RewardedVideoManagerTest, ClaimWithoutVideoTellsOnlyTheRequester) {
    StartAndLoad();
    ads.SetVideosUnavailable(true);
    RewardedVideoManager::PlayVideo("claim");
    // Checked with no frame run in between: the answer comes from within PlayVideo itself.
    EXPECT_EQ(outcomes, std::vector<std::string>{"none:claim"});
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "no rewarded video available"));
    // Long enough for a load and a whole video, so a late second outcome would be caught.
    runner.RunFor(AdMediation::VideoSeconds + AdMediation::LoadSeconds);
    EXPECT_EQ(outcomes, std::vector<std::string>{"none:claim"});
}

TEST_F(RewardedVideoManagerTest, RequestBeforeTheManagerStartedHasNoVideo) {
    RewardedVideoManager::PlayVideo("claim");
    EXPECT_EQ(outcomes, std::vector<std::string>{"none:claim"});
}

// The SDK reports in one of two modes; both must end in the same outcome for the latest tag.
struct ModeCase {
    const char* name;
    const char* demandOnlyInstance;

    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class RewardedVideoModeTest : public RewardedVideoManagerTest,
                              public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RewardedVideoModeTest, ShowFailureRaisesFailedPlayingVideoWithTheTag) {
    ads.SetDemandOnlyInstance(GetParam().demandOnlyInstance);
    StartAndLoad();
    // Set only after the load, so the request finds a video available and fails at showing it, not
    // as "none:claim".
    ads.SetShowFails(true);
    RewardedVideoManager::PlayVideo("claim");
    runner.RunFrames(2);
    EXPECT_EQ(outcomes, std::vector<std::string>{"failed:claim"});
}

TEST_P(RewardedVideoModeTest, RewardRaisesPlayedVideoWithTheLatestTag) {
    ads.SetDemandOnlyInstance(GetParam().demandOnlyInstance);
    StartAndLoad();
    RewardedVideoManager::PlayVideo("claim");
    runner.RunFor(AdMediation::VideoSeconds + 0.1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"played:claim"});
}

// Each mode's name becomes the test's suffix, as in
// "Modes/RewardedVideoModeTest.RewardRaisesPlayedVideoWithTheLatestTag/DemandOnly", so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, RewardedVideoModeTest,
                         ::testing::Values(ModeCase{"Normal", ""}, ModeCase{"DemandOnly", "instance-7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardedVideoManagerTest, DemandOnlyShowFailureLogsTheInstanceAndError) {
    ads.SetDemandOnlyInstance("instance-7");
    StartAndLoad();
    ads.SetShowFails(true);
    RewardedVideoManager::PlayVideo("heal");
    runner.RunFrames(2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Plain, "instance-7 code " + std::to_string(platform::AdError::ShowFailed)));
}

TEST_F(RewardedVideoManagerTest, PauseAndResumeReachTheSdk) {
    runner.RunFrame();
    scene->SendApplicationPause(true);
    EXPECT_TRUE(ads.IsPaused());
    scene->SendApplicationPause(false);
    EXPECT_FALSE(ads.IsPaused());
}

TEST_F(RewardedVideoManagerTest, SwitchedOffAndOnAgainPaysTheRewardOnce) {
    StartAndLoad();
    // Listeners added again on reactivation without the old ones being removed would give
    // "played:heal" twice.
    manager->GetGameObject().SetActive(false);
    manager->GetGameObject().SetActive(true);
    RewardedVideoManager::PlayVideo("heal");
    runner.RunFor(AdMediation::VideoSeconds + 0.1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"played:heal"});
}

TEST_F(RewardedVideoManagerTest, SdkEventsAfterTheSceneEndedRaiseNothing) {
    StartAndLoad();
    RewardedVideoManager::PlayVideo("heal");
    runner.RunFrame();
    // Destroys the manager with the scene; from here the SDK is advanced by hand, as the runner's
    // scene is gone.
    scene.reset();
    EXPECT_EQ(RewardedVideoManager::instance, nullptr);
    // The SDK lives on and finishes the video after the manager has gone.
    ads.Update(AdMediation::VideoSeconds + 0.1);
    // The fixture's connections are still live here, so an empty list means that nothing was
    // raised, not that nobody listened.
    EXPECT_TRUE(outcomes.empty());
}

} // namespace
