#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Json.h"
#include "engine/base/SettableClock.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "platform/AdMediation.h"
#include "platform/MemoryAnalyticsSink.h"
#include "session/GameSession.h"
#include "state/AnimalKind.h"
#include "state/sGameData.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {
class Animator;
class GameObject;
class VirtualCamera;
} // namespace engine

namespace platform {
class LocalNotifications;
}

namespace zoo {
class EnclosureView;
class Game;
class IslandView;
class GameData;
} // namespace zoo

namespace zoo::test {

// The moment a test session starts at, and the one the scripts of tests/e2e/ set with their `clock`.
engine::DateTime ScriptStart();

struct TestSceneOptions {
    // Seeds the shared random source before the scene is built.
    std::uint64_t Seed = 7;
    // The UTC clock at the start; it moves with the frames. Saved games are made at this moment, so
    // their animals' clocks and refill times line up with it.
    engine::DateTime Start = ScriptStart();
    // When set, a new game changed by this function is saved into the data folder before the scene is
    // built, so the game loads it; otherwise there is no save file and a new game starts.
    std::function<void(GameData&)> SavedGame;
    // Edits the snapshot of that saved game before it is written, for what the model offers no
    // operation for (the box stock, the refill moment). Setting it alone saves a changed new game.
    std::function<void(sGameData&)> SavedSnapshot;
    // Runs on the controller after the scene filled its fields and before it wakes up, to watch a
    // descriptor's template.
    std::function<void(Game&)> ConfigureGame;
    // Changes the game's content files (by file name, e.g. "popups.json") before the scene is built
    // from them: a smaller or differently tuned world, made by the same builders.
    std::function<void(std::map<std::string, engine::Json>&)> EditContent;
    // The window's size in pixels.
    int Width = 1280;
    int Height = 720;
    // Reminders through the shipped desktop adapter, kept in the data folder across restarts (no
    // notifier program is started: due ones go to player.log), instead of in memory.
    bool DesktopReminders = false;
    // Opened addresses are recorded (App().GetAddressOpener().Opened()); otherwise logged, as headless
    // play does.
    bool RecordAddresses = true;
    // Empty: a fresh temporary folder, removed at the end unless KeepDataFolder() was called.
    std::filesystem::path DataFolder;
};

// The game's content folder in this source tree.
std::filesystem::path ContentFolder();

// The guide's lines of the content's dialogue box, indices 0 to 7.
const std::vector<std::string>& DialogueLines();

// Puts `count` animals into the enclosure of a species of a game that is not running yet.
void AddAnimals(GameData& data, zoo::AnimalKind kind, int count);
// Every slot of the species' enclosure runs out of life `hoursAgo` hours before `now`.
void StarveAnimals(GameData& data, zoo::AnimalKind kind, engine::DateTime now, double hoursAgo);

// A saved game past the onboarding (step 8), changed further by `prepare` when given.
TestSceneOptions InNormalPlay(std::function<void(GameData&)> prepare = {});
// The session the scripts of tests/e2e/ play: seeded as they expect, addresses logged as headless
// play logs them.
TestSceneOptions ForScripts();

// One line of analytics.jsonl.
struct AnalyticsLine {
    std::string utc;
    // "design" or "error".
    std::string kind;
    // Design events.
    std::string id;
    std::optional<double> value;
    // Error events.
    std::string severity;
    std::string message;
};

// The scene players get, headless, through GameSession: built by the game's own builders from
// content/ (or from a copy changed by EditContent), with a saved game written first when asked, a
// settable clock that moves with the frames, the seeded random source, memory notifications unless
// DesktopReminders, a memory analytics sink and a data folder of its own. The scene is built when
// first needed (a frame, a tap, a component looked for, a script), so a save can be written before;
// the first frame starts the game.
//
// Taps go through the input path as scripted play's do: a finger pressed on the target's screen point
// (GameSession::Locate) and lifted on the next frame. A tap on what is not on screen throws. Game
// values by name come from GameSession::Query.
class TestScene {
public:
    static constexpr double FrameSeconds = 1.0 / 60.0;

    explicit TestScene(TestSceneOptions options = {});
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // Builds the scene now, if it is not built yet.
    void Start();
    engine::Scene& GetScene();
    // The session as it is: started or not.
    GameSession& Session() { return *session; }
    engine::SettableClock& Clock() { return *session->Clock(); }
    platform::MemoryAnalyticsSink& AnalyticsEvents() { return analytics; }
    // The scene's ad network; builds the scene.
    platform::AdMediation& Ads();
    engine::Application& App() { return session->App(); }
    const std::filesystem::path& DataFolder() const { return dataFolder; }
    std::filesystem::path SaveFilePath() const { return dataFolder / "gsf.bin"; }
    // A data folder of its own stays after the test, for looking at what went wrong.
    void KeepDataFolder();

    // Before the scene is built: saves a new game, shaped through the model by `shape` and then its
    // snapshot by `edit` (for what the model has no operation for), made at the clock's moment.
    void WriteSave(const std::function<void(GameData&)>& shape,
                   const std::function<void(sGameData&)>& edit = nullptr);
    // Before the scene is built: these bytes as the save file.
    void WriteSaveBytes(const std::string& bytes);

    // Plays tests/e2e/NAME in this session; fails with the message of the first line that did not hold
    // or could not run. Several scripts played in a row continue one session.
    ::testing::AssertionResult Play(const std::string& name);

    Game& GetGame();
    // The one component of that type in the scene, inactive objects included; throws when there is none.
    template <class T> T& Get() {
        T* found = GetScene().FindObjectOfType<T>(true);
        if (!found) {
            throw std::logic_error(std::string("test scene: no ") + typeid(T).name() + " in the scene");
        }
        return *found;
    }
    // The running game's state; throws before the first frame.
    GameData& Data();

    // Frames of FrameSeconds; the clock moves with them.
    void Frames(int count);
    // Whole frames until this much game time has passed.
    void Wait(double seconds);

    // A scripted-play target (e.g. "box", "popup:NoBoxes:offers", "feed:Zebra:0") pressed and lifted.
    void Tap(const std::string& target);
    // The target's point, when it is on screen.
    std::optional<engine::Vector2> Locate(const std::string& target);
    bool IsOnScreen(const std::string& target) { return Locate(target).has_value(); }
    // A finger that presses on a world point, moves by `movement` pixels over a few frames and lifts.
    void Drag(engine::Vector3 world, engine::Vector2 movement, int steps = 3);
    void TapEnclosure(zoo::AnimalKind kind);

    // A game value by scripted play's query line, e.g. "popup NoBoxes" or "animals Zebra".
    std::string Query(const std::string& line);

    // A named control of the scene (e.g. "box", "claim", "leave").
    engine::Button& Control(std::string_view name);
    // Showing or visible.
    bool IsPopupOnScreen(std::string_view name);
    // Runs frames until the dialogue box shows the whole of that line; false when it has not after
    // `maxSeconds`.
    bool WaitForLine(int line, double maxSeconds = 10);
    // The dialogue box's animator is in its shown state.
    bool IsDialogueShown();
    // The enclosure the camera focus is in, or none.
    std::optional<zoo::AnimalKind> Focused();
    // The virtual camera the main camera shows.
    engine::VirtualCamera* LiveCamera();
    zoo::IslandView& Island(int island);
    engine::VirtualCamera& IslandCamera(int island);
    engine::Animator& IslandAnimator(int island);
    zoo::EnclosureView& Enclosure(zoo::AnimalKind kind);
    engine::GameObject& RaycasterBlocker();
    // The box overlay's counter text, e.g. "30/50".
    std::string BoxCounterText();
    // The box overlay is shown and touchable (its fade-in has completed).
    bool IsBoxCounterShown();
    // The top bar's animator holds "Show".
    bool IsTopBarShown();

    // A new game's intro: "next" twice, then the box counter's fade-in.
    void SkipIntro();
    // Taps the box and claims what it gives until an animal comes out (food boxes are claimed as
    // food); the animal is claimed too, which focuses its enclosure. Returns its species. Throws after
    // `maxBoxes` boxes without an animal.
    zoo::AnimalKind OpenBoxesUntilAnimal(int maxBoxes = 20);
    // The same for food: animal boxes are claimed and their enclosure left again.
    void OpenBoxesUntilFood(int maxBoxes = 20);

    // The running scene's notification adapter: what is pending and what was shown. Throws when the
    // scene has none.
    const platform::LocalNotifications& Reminders() const;
    // The save file through the codec, without loading it into a game (which would report deaths
    // found on load a second time). Throws when there is none or it cannot be decoded.
    sGameData Saved() const;
    // Every line of analytics.jsonl, in the order the events were sent.
    std::vector<AnalyticsLine> Analytics() const;
    // The ids of the design events in analytics.jsonl, in order.
    std::vector<std::string> DesignIds() const;
    int Count(std::string_view designId) const;
    std::string PlayerLog() const;

private:
    std::filesystem::path PrepareContent(const TestSceneOptions& options);

    std::unique_ptr<TempFolder> ownDataFolder;
    std::filesystem::path dataFolder;
    std::unique_ptr<TempFolder> editedContent;
    platform::MemoryAnalyticsSink analytics;
    std::unique_ptr<GameSession> session;
};

// The saved enclosure of a species; throws when the save has none.
const sEnclosureData& SavedEnclosure(const sGameData& saved, AnimalKind kind);

} // namespace zoo::test
