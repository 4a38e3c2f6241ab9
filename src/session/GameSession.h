#pragma once

#include "engine/base/SettableClock.h"
#include "engine/math/Vector2.h"
#include "engine/system/FrameRunner.h"
#include "scene/GameScene.h"
#include "session/ProcessState.h"
#include "session/ScreenTargets.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Application;
class FolderLock;
} // namespace engine
namespace platform {
class AdMediation;
class DeveloperConsole;
} // namespace platform

namespace zoo {

struct SessionOptions {
    // Empty: the user's default data folder.
    std::filesystem::path dataFolder;
    std::filesystem::path contentFolder;
    int width = 1280;
    int height = 720;
    // Headless runs use a settable clock that moves with the frames (60 a second of game time) and
    // write opened addresses to the log instead of opening them.
    bool headless = false;
    std::optional<std::uint64_t> seed;
    bool logToStderr = true;
    bool memoryNotifications = false;
    // Runs on every scene built, before its components wake (SceneServices::beforeWake).
    std::function<void(engine::Scene&)> beforeWake;
    // See SceneServices.
    std::optional<std::string> desktopNotifier;
    // One game per data folder: the session holds zoo-isles.lock in it. The page holds its own lock
    // (one tab at a time) and leaves this off.
    bool lockDataFolder = true;
};

// One run of the game: the platform services, the scene built from content and the data folder,
// and, when headless, the settable clock that moves with its frames. A restart ends the scene and
// builds a new one from the data folder, as a relaunch would. What the session changes for the whole
// process (see ProcessState) is as it was before once the session is gone, also when it failed to start.
class GameSession {
public:
    // The lock file in the data folder, held while a session plays on it.
    static constexpr const char* LockFileName = "zoo-isles.lock";

    // Throws engine::FolderInUse, having written nothing, when another game plays on the folder.
    explicit GameSession(SessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the scene (the first frame then runs the game's start).
    void Start();
    void Restart();
    bool IsStarted() const { return static_cast<bool>(scene); }
    // The scene is built and its first frame has run the game's start, which loads the save: only
    // then are there game values to query.
    bool IsPlaying() const;

    GameScene& Scene();
    engine::FrameRunner& Runner();
    // The settable clock of a headless run, nullptr with the system clock.
    engine::SettableClock* Clock() { return clock.get(); }
    engine::Application& App() { return *application; }
    platform::AdMediation& Ads() { return *ads; }
    platform::DeveloperConsole& Console() { return *console; }
    const SessionOptions& Options() const { return options; }

    // Runs after every frame of this session's runner, across restarts; empty stops it.
    void SetAfterFrame(std::function<void()> watch);

    void Resize(int width, int height);
    // A finger through the input path, delivered on the next frame.
    void Press(engine::Vector2 screen);
    void Move(engine::Vector2 screen);
    void Release(engine::Vector2 screen);
    void Pause(bool paused);
    void Focus(bool focused);

    // Where a scripted tap on a named target lands (see ScreenTargets.h).
    ScreenTarget Locate(const std::string& target);

    // A game value by the names scripted play uses (boxes, food, island, step, animals KIND,
    // health KIND SLOT, popup NAME, focused, dialogue, viewing, badge left|right); throws
    // std::invalid_argument for an unknown query or bad arguments (an unknown species or popup, a slot that
    // is not there), and std::logic_error unless IsPlaying().
    std::string Query(const std::string& name, const std::vector<std::string>& arguments) const;
    // The same from one line of words, as the tests and the page's hook ask: "health Zebra 0".
    std::string QueryLine(const std::string& line) const;

private:
    void MakeServices();

    SessionOptions options;
    // Outlives what it puts back: the clock is current until it is uninstalled.
    std::unique_ptr<engine::SettableClock> clock;
    ProcessState before;
    // Let go last, once everything the session writes is written.
    std::unique_ptr<engine::FolderLock> folderLock;
    std::unique_ptr<engine::Application> application;
    std::unique_ptr<platform::AdMediation> ads;
    std::unique_ptr<platform::DeveloperConsole> console;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<engine::FrameRunner> runner;
    std::function<void()> afterFrame;
    bool fingerDown = false;
};

} // namespace zoo
