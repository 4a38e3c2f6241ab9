#include "session/GameSession.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/LogCapture.h"
#include "platform/AnalyticsService.h"
#include "state/SaveFile.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

using zoo::SaveFile;
using zoo::test::TempFolder;
using zoo::test::TestScene;
using zoo::test::TestSceneOptions;

int DiskFull(engine::FileStep step) {
    return step == engine::FileStep::Write ? ENOSPC : 0;
}

void Written(const std::filesystem::path&) {}

// The disk stays full while this lives; the seam is the test's own, not the session's.
struct FullDisk {
    FullDisk() { engine::SetFileFaultHook(&DiskFull); }
    ~FullDisk() { engine::SetFileFaultHook(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

constexpr const char* SaveFailureLogged = "the game keeps its state and tries again";

// Opens a box and claims it, which saves.
void PlayABox(TestScene& scene) {
    scene.Wait(1.2);
    scene.Tap("box");
    scene.Tap("claim");
    scene.Wait(0.5);
}

// What the process shares (the clock, the log file, the analytics folder and service, what the save
// file remembers of failures, the file-written listener) is as it was once a session ends, so the
// next session on the same folder tells a failure of its own instead of taking it for one already
// logged.
TEST(GameSession, LeavesTheProcessAsItFoundIt) {
    engine::Clock* const clock = engine::Clock::Installed();
    const std::filesystem::path logFile = engine::Log::FilePath();
    const bool logToStderr = engine::Log::StderrEnabled();
    const std::filesystem::path analyticsFolder = platform::AnalyticsService::DataFolder();
    const bool analyticsRunning = platform::AnalyticsService::IsInitialized();
    const std::string saveFailure = SaveFile::Remembered().lastFailure;
    const engine::FileWrittenListener listener = engine::CurrentFileWrittenListener();

    TempFolder data("zoo-session-state");
    TestSceneOptions options = zoo::test::InNormalPlay();
    options.DataFolder = data.Path();
    engine::LogCapture logs;
    {
        // Full until the session has ended, so that its last save fails too.
        std::optional<FullDisk> full;
        TestScene failing(options);
        full.emplace();
        // The page installs its listener while its session plays.
        engine::SetFileWrittenListener(&Written);
        PlayABox(failing);
        ASSERT_TRUE(logs.Contains(engine::LogLevel::Error, SaveFailureLogged));
        ASSERT_EQ(engine::Clock::Installed(), &failing.Clock());
        ASSERT_EQ(engine::Log::FilePath(), data / "player.log");
        ASSERT_EQ(platform::AnalyticsService::DataFolder(), data.Path());
        ASSERT_TRUE(platform::AnalyticsService::IsInitialized());
        ASSERT_FALSE(SaveFile::Remembered().lastFailure.empty());
    }
    EXPECT_EQ(engine::Clock::Installed(), clock);
    EXPECT_EQ(engine::Log::FilePath(), logFile);
    EXPECT_EQ(engine::Log::StderrEnabled(), logToStderr);
    EXPECT_EQ(platform::AnalyticsService::DataFolder(), analyticsFolder);
    EXPECT_EQ(platform::AnalyticsService::IsInitialized(), analyticsRunning);
    EXPECT_EQ(SaveFile::Remembered().lastFailure, saveFailure);
    EXPECT_EQ(engine::CurrentFileWrittenListener(), listener);

    logs.Clear();
    std::optional<FullDisk> full;
    TestScene fresh(options);
    full.emplace();
    PlayABox(fresh);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, SaveFailureLogged));
}

} // namespace
