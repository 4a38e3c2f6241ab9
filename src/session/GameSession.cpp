/*
 * Sets up, runs and takes down one game, and lets a script or a window drive it. The constructor
 * prepares what outlasts a restart: clock, application, folder lock, log, analytics and random
 * seed. Start then creates the services, the scene that receives pointers to them and the runner
 * that steps the scene; Restart drops the runner and the scene and calls Start again. Input goes
 * to the current scene as a single finger, and Query reads game values as text once the game has
 * loaded.
 */
#include "session/GameSession.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/Scene.h"
#include "engine/system/AddressOpener.h"
#include "engine/system/Application.h"
#include "engine/system/FolderLock.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/TextLabel.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/LookAround.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "platform/AdMediation.h"
#include "platform/AnalyticsService.h"
#include "platform/DeveloperConsole.h"
#include "session/ScriptNumbers.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "views/IslandArrowsView.h"

#include <sstream>
#include <stdexcept>

namespace zoo {

namespace {

// Earlier versions kept the log in the data folder: it moves beside the new one, unless a log is there
// already (it is never written over). Called with the folder locked, so no other game writes meanwhile.
void MoveOlderLogs(const engine::Application& application) {
    // With one folder for both, source and target would be the same file.
    if (application.StateFolder() == application.DataFolder()) {
        return;
    }
    for (const char* name : {"player.log", "player.log.1"}) {
        const std::filesystem::path from = application.DataFolder() / name;
        const std::filesystem::path to = application.StateFolder() / name;
        // The overloads that take an error code report failures without throwing, so a log that
        // cannot be moved does not stop the game from starting.
        std::error_code error;
        if (!std::filesystem::exists(from, error) || std::filesystem::exists(to, error)) {
            continue;
        }
        std::filesystem::rename(from, to, error);
        if (error) {
            // Another file system: a copy, then the original goes.
            error.clear();
            // The original is removed only after a complete copy; if copying fails, it stays where
            // it was.
            if (std::filesystem::copy_file(from, to, error) && !error) {
                std::filesystem::remove(from, error);
            }
        }
    }
}

} // namespace

GameSession::GameSession(SessionOptions opts) : options(std::move(opts)) {
    if (options.headless) {
        // Starts at the present time, and is made current before the application and the scene
        // exist, so both see game time from the beginning.
        clock = std::make_unique<engine::SettableClock>(engine::Clock::Current().UtcNow());
        engine::Clock::SetCurrent(clock.get());
    }
    engine::Log::SetStderrEnabled(options.logToStderr);
    engine::Application::Settings settings;
    settings.ProductName = "Zoo Isles";
    settings.CompanyFolder = "ostrel";
    settings.ProductFolder = "zoo-isles";
    settings.DataFolder = options.dataFolder;
    application = std::make_unique<engine::Application>(std::move(settings));
    // Before the log or anything else is written: a second game on the folder leaves it as it was.
    if (options.lockDataFolder) {
        folderLock = std::make_unique<engine::FolderLock>(application->DataFolder() / LockFileName);
    }
    if (options.headless) {
        application->SetAddressOpener(engine::AddressOpener::Logging());
    }
    // Has to come before OpenFile: once a new player.log exists in the state folder, the older one
    // would be skipped.
    MoveOlderLogs(*application);
    // Preferences an earlier version kept in the data folder move by their first save.
    application->GetPreferences().Save();
    try {
        engine::Log::OpenFile(application->StateFolder() / "player.log");
    } catch (const std::runtime_error& refused) {
        // The developer log is not worth a game: play on, logging where the other sinks go.
        engine::Log::Warning(std::string(refused.what()) + "; playing on without the log file");
    }
    // The lock could not be taken, though not because another game holds it, which throws earlier.
    // The warning waits until the log has been opened so that it can land in the file.
    if (folderLock && !folderLock->IsHeld()) {
        engine::Log::Warning(folderLock->Problem() + "; playing on without the lock");
    }
    platform::AnalyticsService::SetDataFolder(application->DataFolder());
    // Only the exact text "true" gives consent; any other value, such as "1" or "True", does not.
    platform::AnalyticsService::SetConsent(
        application->GetPreferences().GetString(platform::AnalyticsService::ConsentPreference) == "true");
    // Seeded once per session. Start and Restart have no seeding step of their own, so a restart
    // does not begin the sequence again.
    if (options.seed) {
        engine::Random::Shared().Seed(*options.seed);
    }
}

// Users go before what they use: the runner steps the scene, the scene holds pointers to the
// console and the ads, and the console carries commands the ads added.
GameSession::~GameSession() {
    runner.reset();
    scene.reset();
    console.reset();
    ads.reset();
}

// Runs on every Start, so a restart replaces both services. References taken from Ads() or
// Console() before a restart must not be used after it.
void GameSession::MakeServices() {
    ads = std::make_unique<platform::AdMediation>();
    console = std::make_unique<platform::DeveloperConsole>(application->IsDevelopmentBuild());
    ads->AddConsoleCommands(*console);
}

void GameSession::Start() {
    // A second call changes nothing; only Restart, which drops the scene first, builds a new one.
    // If building the scene throws, this pointer stays empty and Start can be called again.
    if (scene) {
        return;
    }
    MakeServices();
    SceneServices services;
    services.application = application.get();
    services.ads = ads.get();
    services.console = console.get();
    services.memoryNotifications = options.memoryNotifications;
    services.beforeWake = options.beforeWake;
    services.desktopNotifier = options.desktopNotifier;
    scene = std::make_unique<GameScene>(options.contentFolder, services, options.width, options.height);
    runner = std::make_unique<engine::FrameRunner>(scene->Scene());
    // The pointer is null in a run that is not headless.
    runner->AdvanceClockWithFrames(clock.get());
    // Each Start makes a new runner, so the stored callback has to be handed over again.
    runner->AfterFrame = afterFrame;
    // The new scene has seen no press. A flag left over from the old one would make the next Press
    // send it a release first.
    fingerDown = false;
}

void GameSession::SetAfterFrame(std::function<void()> watch) {
    afterFrame = std::move(watch);
    if (runner) {
        runner->AfterFrame = afterFrame;
    }
}

void GameSession::Restart() {
    // The runner was built on this scene, so it goes first.
    runner.reset();
    scene.reset();
    Start();
}

GameScene& GameSession::Scene() {
    if (!scene) {
        throw std::logic_error("the game has not started");
    }
    return *scene;
}

engine::FrameRunner& GameSession::Runner() {
    if (!runner) {
        throw std::logic_error("the game has not started");
    }
    return *runner;
}

void GameSession::Resize(int width, int height) {
    // Stored even without a scene, so that the next Start or Restart builds at the latest size.
    options.width = width;
    options.height = height;
    if (scene) {
        scene->Resize(width, height);
    }
}

namespace {

engine::Input& InputOf(GameScene& scene) {
    engine::Input* input = engine::Input::Of(scene.Scene());
    if (!input) {
        throw std::logic_error("the scene has no input");
    }
    return *input;
}
} // namespace

// Finger 0 is the only one used, so a press while it is down first releases it, at the new
// position. The flag is set last: if there is no scene or no input, the throw leaves it unset.
void GameSession::Press(engine::Vector2 screen) {
    if (fingerDown) {
        Release(screen);
    }
    InputOf(Scene()).PressFinger(0, screen);
    fingerDown = true;
}

// Movement without a press is dropped, so a hovering pointer never reaches the game.
void GameSession::Move(engine::Vector2 screen) {
    if (fingerDown) {
        InputOf(Scene()).MoveFinger(0, screen);
    }
}

void GameSession::Release(engine::Vector2 screen) {
    // A release without a press does nothing, even before the game has started. This also covers a
    // finger that was pressed before a restart and lifted after it.
    if (fingerDown) {
        InputOf(Scene()).ReleaseFinger(0, screen);
        fingerDown = false;
    }
}

ScreenTarget GameSession::Locate(const std::string& target) {
    return LocateTarget(Scene(), target);
}

void GameSession::Pause(bool paused) {
    // The scene hears of the pause first, so analytics events it queues in response can still
    // leave with the flush below.
    Scene().Scene().SendApplicationPause(paused);
    if (paused) {
        // A paused game may never come back (a phone frees it): what waits leaves now.
        platform::AnalyticsService::FlushUploads();
    }
}

void GameSession::Focus(bool focused) {
    Scene().Scene().SendApplicationFocus(focused);
}

bool GameSession::IsPlaying() const {
    return scene && Game::Instance && Game::Instance->IsLoaded();
}

// Splits on whitespace: "health Zebra 0" becomes the name "health" with the arguments "Zebra" and
// "0". An empty line gives an empty name, which Query refuses as unknown.
std::string GameSession::QueryLine(const std::string& line) const {
    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    return Query(name, arguments);
}

std::string GameSession::Query(const std::string& name, const std::vector<std::string>& arguments) const {
    auto expectArguments = [&](std::size_t count, const char* form) {
        if (arguments.size() != count) {
            throw std::invalid_argument(std::string("expected \"") + form + "\"");
        }
    };
    // Checked before the name, so even a misspelled query reports that the game has not started
    // until a save is loaded.
    if (!IsPlaying()) {
        throw std::logic_error("the game has not started");
    }
    const GameData& data = Game::Instance->Data();
    // A word that is no species and a species without an enclosure end in the same error.
    auto enclosure = [&](const std::string& kindName) -> const EnclosureData& {
        const auto kind = ParseAnimalKind(kindName);
        const EnclosureData* found = kind ? data.GetEnclosuresByAnimal(*kind) : nullptr;
        if (!found) {
            throw std::invalid_argument("no enclosure of \"" + kindName + "\"");
        }
        return *found;
    };
    if (name == "boxes") {
        expectArguments(0, "boxes");
        return std::to_string(data.RemainingBoxes());
    }
    if (name == "food") {
        expectArguments(0, "food");
        return std::to_string(data.CurrentFoodCount);
    }
    if (name == "island") {
        expectArguments(0, "island");
        return std::to_string(data.CurrentIslandIndex);
    }
    if (name == "step") {
        expectArguments(0, "step");
        return std::to_string(data.TutorialStep);
    }
    if (name == "animals") {
        expectArguments(1, "animals KIND");
        return std::to_string(enclosure(arguments[0]).NumAnimals());
    }
    if (name == "health") {
        expectArguments(2, "health KIND SLOT");
        const EnclosureData& e = enclosure(arguments[0]);
        const auto slot = ParseWholeNumber(arguments[1]);
        // Slots count from zero up to the enclosure's capacity, not its present number of animals:
        // with a capacity of 4, slots 0 to 3 pass and 4 is refused. The comparison comes before
        // the cast to int, so a huge number cannot wrap into a valid slot.
        if (!slot || *slot >= static_cast<std::uint64_t>(e.MaxNumAnimals())) {
            throw std::invalid_argument("no slot \"" + arguments[1] + "\" in the " + arguments[0] +
                                        " enclosure");
        }
        return engine::Format("{0}", e.GetRoundedAnimalHealth(static_cast<int>(*slot)));
    }
    if (name == "popup") {
        expectArguments(1, "popup NAME");
        const engine::PopupCatalogue& catalogue = engine::PopupCatalogue::Current();
        // Checked against the catalogue first, so a misspelled name is an error and not a
        // believable "hidden".
        if (!catalogue.Contains(arguments[0])) {
            throw std::invalid_argument("no popup named \"" + arguments[0] + "\"");
        }
        const engine::Popup* popup = catalogue.FindLive(arguments[0]);
        if (!popup || popup->IsHidden()) {
            return "hidden";
        }
        // The order decides: "showing" wins over "visible", and a popup that is neither, yet not
        // hidden, is on its way out.
        return popup->IsShowing() ? "showing" : popup->IsVisible() ? "visible" : "hiding";
    }
    if (name == "viewing") {
        expectArguments(0, "viewing");
        return std::to_string(LookAround::Instance ? LookAround::Instance->ViewedIsland() : 0);
    }
    if (name == "badge") {
        expectArguments(1, "badge left|right");
        if (arguments[0] != "left" && arguments[0] != "right") {
            throw std::invalid_argument("\"" + arguments[0] + "\" is not left or right");
        }
        const IslandArrowsView* arrows = scene->Scene().FindObjectOfType<IslandArrowsView>();
        const engine::GameObject* badge = !arrows                  ? nullptr
                                          : arguments[0] == "left" ? arrows->leftBadge.Get()
                                                                   : arrows->rightBadge.Get();
        // A missing arrows view, an unset badge and a badge off the screen all answer "hidden".
        return badge && engine::PointerRouter::IsOnScreen(*badge) ? "shown" : "hidden";
    }
    if (name == "focused") {
        expectArguments(0, "focused");
        const EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance;
        return focus && focus->IsFocused() ? std::string(AnimalKindName(focus->ChosenAnimal())) : "none";
    }
    if (name == "dialogue") {
        const OnboardingDialogContent* box = OnboardingDialogContent::instance;
        if (!box || !box->typer || !box->typer->textmesh) {
            return "";
        }
        std::string text = box->typer->textmesh->Text();
        // Trailing spaces are cut, so a label holding "Hello" and two spaces answers "Hello"; a
        // text of nothing but spaces becomes empty.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return text;
    }
    throw std::invalid_argument("unknown query \"" + name + "\"");
}

} // namespace zoo
