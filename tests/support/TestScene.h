#pragma once

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Popup.h"
#include "engine/Scene.h"
#include "engine/SettableClock.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "platform/AdMediation.h"
#include "platform/MemoryAnalyticsSink.h"
#include "session/GameSession.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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

namespace zoo {
class EnclosureView;
class Game;
class IslandView;
class GameData;
struct sGameData;
} // namespace zoo

namespace zoo::test {

struct TestSceneOptions {
    // Seeds the shared random source before the scene is built.
    std::uint64_t Seed = 7;
    // The UTC clock at the start; it moves with the frames.
    engine::DateTime Start = engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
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
};

// The game's content folder in this source tree.
std::filesystem::path ContentFolder();

// The guide's lines of the content's dialogue box, indices 0 to 7.
const std::vector<std::string>& DialogueLines();
// A line as the typewriter shows it once the reveal is over: every word followed by one space.
std::string Revealed(int line);

// Puts `count` animals into the enclosure of a species of a game that is not running yet.
void AddAnimals(GameData& data, zoo::AnimalKind kind, int count);
// Every slot of the species' enclosure runs out of life `hoursAgo` hours before `now`.
void StarveAnimals(GameData& data, zoo::AnimalKind kind, engine::DateTime now, double hoursAgo);

// A saved game past the onboarding (step 8), changed further by `prepare` when given.
TestSceneOptions InNormalPlay(std::function<void(GameData&)> prepare = {});

// The scene players get, headless: built by the game's own builders from content/ (or from a copy
// changed by EditContent) through GameSession, with a saved game written first when the options ask
// for one, a settable clock that moves with the frames, the seeded random source, memory
// notifications, recorded address openings, a memory analytics sink and a temporary data folder.
// Nothing runs until the first frame, which starts the scene.
//
// Taps go through the input path as a finger's would: a press and a lift queued on the scene's Input
// and delivered by the next frame. A tap on something that is not on screen throws.
class TestScene {
public:
    static constexpr double FrameSeconds = 1.0 / 60.0;

    explicit TestScene(TestSceneOptions options = {});
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    engine::Scene& GetScene() const { return session->Scene().Scene(); }
    GameSession& Session() const { return *session; }
    engine::SettableClock& Clock() { return *session->Clock(); }
    platform::MemoryAnalyticsSink& AnalyticsEvents() { return analytics; }
    platform::AdMediation& Ads() { return session->Ads(); }
    engine::Application& App() { return session->App(); }
    const std::filesystem::path& DataFolder() const { return dataFolder; }
    std::filesystem::path SaveFilePath() const { return dataFolder / "gsf.bin"; }

    Game& GetGame() const;
    // The one component of that type in the scene, inactive objects included; throws when there is none.
    template <class T> T& Get() const {
        T* found = GetScene().FindObjectOfType<T>(true);
        if (!found) {
            throw std::logic_error(std::string("test scene: no ") + typeid(T).name() + " in the scene");
        }
        return *found;
    }
    // The running game's state; throws before the first frame.
    GameData& Data() const;

    // Frames of FrameSeconds; the clock moves with them.
    void Frames(int count);
    // Whole frames until this much game time has passed.
    void Wait(double seconds);

    // A press and a lift on the element's screen point, and the frame that delivers them.
    void Tap(const engine::GameObject& element);
    void Tap(const engine::Component& component);
    // A finger that presses on a world point, moves by `movement` pixels over a few frames and lifts.
    void Drag(engine::Vector3 world, engine::Vector2 movement, int steps = 3);
    // The same on the enclosure's point as the main camera sees it now.
    void TapEnclosure(zoo::AnimalKind kind);
    // Active, below an enabled canvas, not transparent, its centre inside the screen.
    static bool IsOnScreen(const engine::GameObject& element);
    static bool IsOnScreen(const engine::Component& component);

    // The box (a tap opens one).
    engine::Button& BoxButton() const;
    // The opening controls: Claim, Watch (food only), Back.
    engine::Button& ClaimButton() const;
    engine::Button& WatchButton() const;
    engine::Button& BackButton() const;
    // The rewarded video's close control, shown once the video has played.
    engine::Button& AdCloseButton() const;
    // The overlay's way to the offer wall.
    engine::Button& MoreBoxesButton() const;
    // The dialogue box's "next".
    engine::Button& NextButton() const;
    // Leaves the enclosure view (bound to the camera focus's FocusOut).
    engine::Button& LeaveButton() const;
    // The health bar buttons of a slot; throws while the slot has no bar yet.
    engine::Button& FeedButton(zoo::AnimalKind kind, int slot) const;
    engine::Button& HealButton(zoo::AnimalKind kind, int slot) const;
    // A named button of the live popup of that name; throws when there is none.
    engine::Button& PopupButton(std::string_view popup, std::string_view button) const;

    // Hidden as well when the popup has no live instance.
    engine::PopupState PopupStateOf(std::string_view name) const;
    // Showing or visible.
    bool IsPopupOnScreen(std::string_view name) const;
    // The dialogue box's text, as revealed so far.
    std::string DialogueText() const;
    // Runs frames until the dialogue box shows the whole of that line; false when it has not after
    // `maxSeconds`.
    bool WaitForLine(int line, double maxSeconds = 10);
    // The dialogue box's animator is in its shown state.
    bool IsDialogueShown() const;
    // The enclosure the camera focus is in, or none.
    std::optional<zoo::AnimalKind> Focused() const;
    // The virtual camera the main camera shows.
    engine::VirtualCamera* LiveCamera() const;
    zoo::IslandView& Island(int island) const;
    engine::VirtualCamera& IslandCamera(int island) const;
    engine::Animator& IslandAnimator(int island) const;
    zoo::EnclosureView& Enclosure(zoo::AnimalKind kind) const;
    engine::GameObject& RaycasterBlocker() const;
    // The box overlay's counter text, e.g. "30/50".
    std::string BoxCounterText() const;
    // The box overlay is shown and touchable (its fade-in has completed).
    bool IsBoxCounterShown() const;
    // The top bar's animator holds "Show".
    bool IsTopBarShown() const;

    // A new game's intro: "next" twice, then the box counter's fade-in.
    void SkipIntro();
    // Taps the box and claims what it gives until an animal comes out (food boxes are claimed as
    // food); the animal is claimed too, which focuses its enclosure. Returns its species. Throws after
    // `maxBoxes` boxes without an animal.
    zoo::AnimalKind OpenBoxesUntilAnimal(int maxBoxes = 20);
    // The same for food: animal boxes are claimed and their enclosure left again.
    void OpenBoxesUntilFood(int maxBoxes = 20);

private:
    void WriteSavedGame(const TestSceneOptions& options) const;
    std::filesystem::path PrepareContent(const TestSceneOptions& options) const;

    std::filesystem::path dataFolder;
    platform::MemoryAnalyticsSink analytics;
    std::unique_ptr<GameSession> session;
    bool stderrWasEnabled = true;
};

} // namespace zoo::test
