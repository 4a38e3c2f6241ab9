/*
 * Drives a headless game session for tests: it prepares the folders and the saved game, feeds in
 * finger input and reads the live scene back. Construction goes in a fixed order, from folders to
 * session, clock and save file, and starts the session last so that it meets all of them ready.
 * After that, time moves only when a test asks for frames, and a tap or drag runs the frames that
 * deliver its input. The lookups go through one null check that throws with a readable name, so a
 * missing object ends the test with a message instead of a crash. The destructor ends the session
 * first and then deletes the folders it worked in.
 */
#include "support/TestScene.h"

#include "engine/AddressOpener.h"
#include "engine/AtomicFile.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CameraBrain.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PointerRouter.h"
#include "engine/PopupCatalogue.h"
#include "engine/TextLabel.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "state/sGameData.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

#ifndef ZOO_SOURCE_DIR
#error "the test support needs ZOO_SOURCE_DIR"
#endif

namespace zoo::test {

using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

namespace {

// The name gets two random numbers because create_directories also succeeds on a folder that
// already exists; the numbers are what keep two scenes, or two test processes, apart. The caller
// has to remove the folder.
std::filesystem::path MakeFolder(const char* prefix) {
    std::random_device entropy;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(entropy()) + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Scene singletons are plain pointers or checked references, as their classes choose.
template <class T> T* Ptr(T* value) {
    return value;
}
// With this overload beside the plain pointer one, callers write Ptr(X::Instance) without knowing
// which of the two a class uses, and Need then sees a raw pointer either way.
template <class T> T* Ptr(const engine::Ref<T>& value) {
    return value.Get();
}

// Turns a pointer that may be null into a reference, or throws a logic_error naming what was
// looked for. T may be deduced as const, so the same helper serves read-only lookups.
template <class T> T& Need(T* value, const std::string& what) {
    if (value == nullptr) {
        throw std::logic_error("test scene: " + what + " is missing");
    }
    return *value;
}

} // namespace

std::filesystem::path ContentFolder() {
    return std::filesystem::path(ZOO_SOURCE_DIR) / "content";
}

// Parsed once, on the first call, and kept for the rest of the process, so the returned reference
// stays valid. The lines come from the source tree's content: a dialogue changed through
// EditContent does not show up here.
const std::vector<std::string>& DialogueLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        const engine::Json dialogue =
            engine::Json::Parse(engine::ReadWholeFile(ContentFolder() / "dialogue.json"));
        for (const engine::Json& line : dialogue.Get("lines").AsArray()) {
            out.push_back(line.AsString());
        }
        return out;
    }();
    return lines;
}

// The index is checked by at(): one past the end throws out_of_range, and so does a negative one,
// which the cast turns into a huge number.
std::string Revealed(int line) {
    return DialogueLines().at(static_cast<std::size_t>(line)) + " ";
}

void AddAnimals(GameData& data, zoo::AnimalKind kind, int count) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    for (int i = 0; i < count; ++i) {
        enclosure.AddAnimal();
    }
}

void StarveAnimals(GameData& data, zoo::AnimalKind kind, engine::DateTime now, double hoursAgo) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    // The list is as long as the enclosure's capacity, not its number of animals, so empty slots
    // get the moment too. With now at 10:00 and hoursAgo 2 each slot holds 08:00; a negative
    // hoursAgo gives a moment still to come, so -3 means 13:00.
    enclosure.SetAnimalLifeExpiration(std::vector<engine::DateTime>(
        static_cast<std::size_t>(enclosure.MaxNumAnimals()), now.AddHours(-hoursAgo)));
}

TestSceneOptions InNormalPlay(std::function<void(GameData&)> prepare) {
    TestSceneOptions options;
    // The lambda owns `prepare`, because it runs later, when the scene writes its save file. The
    // step is set first, so `prepare` may still replace it.
    options.SavedGame = [prepare = std::move(prepare)](GameData& data) {
        data.TutorialStep = 8;
        if (prepare) {
            prepare(data);
        }
    };
    return options;
}

// The logging switch is global and outlives the scene, so its state is remembered before the
// session is made and put back by the destructor. ZOO_TEST_LOG counts as set whatever its value,
// even 0.
TestScene::TestScene(TestSceneOptions options) : dataFolder(MakeFolder("zoo-scene-")) {
    stderrWasEnabled = engine::Log::StderrEnabled();
    SessionOptions session;
    session.dataFolder = dataFolder;
    session.contentFolder = PrepareContent(options);
    session.width = options.Width;
    session.height = options.Height;
    session.headless = true;
    session.seed = options.Seed;
    // Quiet unless asked: ZOO_TEST_LOG=1 shows the game's log while debugging a test.
    session.logToStderr = std::getenv("ZOO_TEST_LOG") != nullptr;
    session.memoryNotifications = true;
    if (options.ConfigureGame) {
        // The function is copied into the callback, which therefore does not depend on the
        // constructor's `options`. The search includes inactive objects.
        session.beforeWake = [configure = options.ConfigureGame](Scene& scene) {
            configure(Need(scene.FindObjectOfType<Game>(true), "the game controller"));
        };
    }
    this->session = std::make_unique<GameSession>(std::move(session));
    // These steps belong between creating the session and starting it: the clock must show the
    // chosen start, address openings must be recorded, and the save file must be in place before
    // the game looks for it.
    this->session->Clock()->Set(options.Start);
    this->session->App().SetAddressOpener(engine::AddressOpener::Recording());
    WriteSavedGame(options);
    this->session->Start();
}

TestScene::~TestScene() {
    // Copied out now because the options go away with the session, and the path is needed after
    // that.
    const std::filesystem::path content = session->Options().contentFolder;
    session.reset();
    engine::Log::SetStderrEnabled(stderrWasEnabled);
    // The error_code overloads report a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
    // Without EditContent the session uses the source tree's own content folder. This comparison
    // keeps that folder from being deleted; only an edited copy is removed.
    if (content != ContentFolder()) {
        std::filesystem::remove_all(content, ignored);
    }
}

std::filesystem::path TestScene::PrepareContent(const TestSceneOptions& options) const {
    if (!options.EditContent) {
        return ContentFolder();
    }
    // Only the .json files directly in the content folder are offered for editing; subfolders and
    // other file types are not part of the copy.
    std::map<std::string, engine::Json> files;
    for (const auto& entry : std::filesystem::directory_iterator(ContentFolder())) {
        if (entry.path().extension() == ".json") {
            files[entry.path().filename().string()] =
                engine::Json::Parse(engine::ReadWholeFile(entry.path()));
        }
    }
    options.EditContent(files);
    const std::filesystem::path folder = MakeFolder("zoo-content-");
    // The folder is made after the edit, so an edit that throws leaves none behind. What the map
    // holds now is what gets written: an entry the edit added becomes a new file, and one it
    // erased is absent from the copy.
    for (const auto& [name, document] : files) {
        engine::WriteFileAtomically(folder / name, document.Dump(engine::JsonFormat::Pretty));
    }
    return folder;
}

// With neither callback no file is written and a new game starts. With both, SavedGame changes the
// model first and SavedSnapshot then sees the result.
void TestScene::WriteSavedGame(const TestSceneOptions& options) const {
    if (!options.SavedGame && !options.SavedSnapshot) {
        return;
    }
    GameData saved;
    saved.SetSavePath(SaveFilePath());
    if (options.SavedGame) {
        options.SavedGame(saved);
    }
    if (!options.SavedSnapshot) {
        SaveFile::Save(SaveFilePath(), saved);
        return;
    }
    // The edited snapshot is loaded into a second model and saved from there, so both paths write
    // the file through the same SaveFile::Save.
    sGameData snapshot(saved);
    options.SavedSnapshot(snapshot);
    GameData edited;
    edited.Load(snapshot);
    SaveFile::Save(SaveFilePath(), edited);
}

Game& TestScene::GetGame() const {
    return Get<Game>();
}

GameData& TestScene::Data() const {
    return GetGame().Data();
}

void TestScene::Frames(int count) {
    session->Runner().RunFrames(count);
}

void TestScene::Wait(double seconds) {
    session->Runner().RunFor(seconds);
}

bool TestScene::IsOnScreen(const engine::GameObject& element) {
    return element.ActiveInHierarchy() && engine::PointerRouter::IsOnScreen(element);
}

bool TestScene::IsOnScreen(const engine::Component& component) {
    return IsOnScreen(component.GetGameObject());
}

void TestScene::Tap(const engine::GameObject& element) {
    if (!IsOnScreen(element)) {
        throw std::runtime_error("test scene: \"" + element.Name() +
                                 "\" is not on screen and cannot be tapped");
    }
    // The check above comes first because the point is optional and is used without another test.
    // Press and lift are both queued before the single frame, so that one frame delivers the whole
    // tap.
    const std::optional<Vector2> point = engine::PointerRouter::ScreenPoint(element);
    engine::Input& input = Need(engine::Input::Of(GetScene()), "the scene's Input");
    input.PressFinger(0, *point);
    input.ReleaseFinger(0, *point);
    Frames(1);
}

// Takes steps + 2 frames: one for the press, one for each move and one for the lift. A movement of
// 90 pixels in 3 steps moves 30 pixels a frame over 5 frames. With 0 steps the finger lifts where
// it pressed. Unlike a tap, it does not check that the start is on screen.
void TestScene::Drag(engine::Vector3 world, engine::Vector2 movement, int steps) {
    const Vector3 screen = Need(engine::Camera::Main(), "the main camera").WorldToScreenPoint(world);
    engine::Input& input = Need(engine::Input::Of(GetScene()), "the scene's Input");
    Vector2 at{screen.x, screen.y};
    input.PressFinger(0, at);
    Frames(1);
    for (int i = 0; i < steps; ++i) {
        at += movement / static_cast<float>(steps);
        input.MoveFinger(0, at);
        Frames(1);
    }
    input.ReleaseFinger(0, at);
    Frames(1);
}

void TestScene::Tap(const engine::Component& component) {
    Tap(component.GetGameObject());
}

void TestScene::TapEnclosure(zoo::AnimalKind kind) {
    const engine::Camera& camera = Need(engine::Camera::Main(), "the main camera");
    const Vector3 screen = camera.WorldToScreenPoint(Enclosure(kind).GetTransform().Position());
    // A z of zero or less means the point is not in front of the camera, where x and y could still
    // look valid. Points exactly on the screen's edge pass. Only the enclosure's own position is
    // tested, not whether something covers it.
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(camera.PixelWidth()) ||
        screen.y > static_cast<float>(camera.PixelHeight())) {
        throw std::runtime_error("test scene: the " + std::string(AnimalKindName(kind)) +
                                 " enclosure is not on screen and cannot be tapped");
    }
    engine::Input& input = Need(engine::Input::Of(GetScene()), "the scene's Input");
    input.PressFinger(0, {screen.x, screen.y});
    input.ReleaseFinger(0, {screen.x, screen.y});
    Frames(1);
}

namespace {

engine::Button& ButtonOf(const engine::Ref<engine::Button>& button, const char* what) {
    return Need(button.Get(), what);
}

engine::Button& Control(const GameSession& session, std::string_view name) {
    // The cast lets the const accessors below use the session's non-const Scene(); the control is
    // looked up by name on each call.
    return Need(const_cast<GameSession&>(session).Scene().Control(name),
                "the control \"" + std::string(name) + "\"");
}

} // namespace

engine::Button& TestScene::BoxButton() const {
    return ButtonOf(Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").BoxButton, "the box button");
}

engine::Button& TestScene::ClaimButton() const {
    return ButtonOf(Get<OpenBoxView>().claimButton, "Claim");
}

engine::Button& TestScene::WatchButton() const {
    return ButtonOf(Get<OpenBoxView>().multiplyButton, "Watch");
}

engine::Button& TestScene::BackButton() const {
    return ButtonOf(Get<OpenBoxView>().backButton, "Back");
}

engine::Button& TestScene::MoreBoxesButton() const {
    return ButtonOf(Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").MoreBoxesbutton, "more boxes");
}

engine::Button& TestScene::NextButton() const {
    return Control(*session, "next");
}

engine::Button& TestScene::AdCloseButton() const {
    return Control(*session, "ad:close");
}

engine::Button& TestScene::LeaveButton() const {
    return Control(*session, "leave");
}

// The bar is looked up afresh on each call, so a test should ask again rather than keep the
// reference once the slot's view may have changed.
engine::Button& TestScene::FeedButton(zoo::AnimalKind kind, int slot) const {
    AnimalHUD& bar = Need(Enclosure(kind).GetAnimalView(slot).AnimalHUD(), "the health bar");
    return ButtonOf(bar.feedButton, "the feed button");
}

engine::Button& TestScene::HealButton(zoo::AnimalKind kind, int slot) const {
    AnimalHUD& bar = Need(Enclosure(kind).GetAnimalView(slot).AnimalHUD(), "the health bar");
    return ButtonOf(bar.healButton, "the heal button");
}

engine::Button& TestScene::PopupButton(std::string_view popup, std::string_view button) const {
    engine::Popup& live =
        Need(engine::PopupCatalogue::Current().FindLive(popup), "popup " + std::string(popup));
    return Need(live.FindButton(button), "button " + std::string(button) + " of popup " + std::string(popup));
}

engine::PopupState TestScene::PopupStateOf(std::string_view name) const {
    const engine::Popup* live = engine::PopupCatalogue::Current().FindLive(name);
    return live ? live->State() : engine::PopupState::Hidden;
}

bool TestScene::IsPopupOnScreen(std::string_view name) const {
    const engine::PopupState state = PopupStateOf(name);
    return state == engine::PopupState::Showing || state == engine::PopupState::Visible;
}

std::string TestScene::DialogueText() const {
    const OnboardingDialogContent& box = Need(OnboardingDialogContent::instance, "the dialogue box");
    return Need(Need(box.typer.Get(), "the typewriter").textmesh.Get(), "the dialogue label").Text();
}

bool TestScene::WaitForLine(int line, double maxSeconds) {
    const std::string whole = Revealed(line);
    // The text is compared before each frame, so a line already complete returns without moving
    // time. Ten seconds allow about 600 frames, and the check after the loop covers the last of
    // them. The match is exact, including the trailing space from Revealed.
    for (double waited = 0; waited < maxSeconds; waited += FrameSeconds) {
        if (DialogueText() == whole) {
            return true;
        }
        Frames(1);
    }
    return DialogueText() == whole;
}

bool TestScene::IsDialogueShown() const {
    const OnboardingDialogContent& box = Need(OnboardingDialogContent::instance, "the dialogue box");
    return Need(box.OnboardingAnimator.Get(), "the dialogue animator").IsInState("Shown");
}

std::optional<zoo::AnimalKind> TestScene::Focused() const {
    const EnclosureCameraHandler& focus = Need(EnclosureCameraHandler::Instance, "the camera focus");
    return focus.IsFocused() ? std::optional<zoo::AnimalKind>(focus.ChosenAnimal()) : std::nullopt;
}

engine::VirtualCamera* TestScene::LiveCamera() const {
    const engine::Camera& mainCamera = Need(engine::Camera::Main(), "the main camera");
    return Need(mainCamera.GetGameObject().GetComponent<engine::CameraBrain>(), "the camera brain")
        .LiveCamera();
}

// Inactive views are searched too, so an island that is not shown yet can still be found.
IslandView& TestScene::Island(int island) const {
    for (IslandView* view : GetScene().FindObjectsOfType<IslandView>(true)) {
        if (view->islandId == island) {
            return *view;
        }
    }
    throw std::logic_error("test scene: no island view " + std::to_string(island));
}

engine::VirtualCamera& TestScene::IslandCamera(int island) const {
    return Need(Island(island).camera.Get(), "the island camera");
}

engine::Animator& TestScene::IslandAnimator(int island) const {
    return Need(Island(island).animator.Get(), "the island animator");
}

EnclosureView& TestScene::Enclosure(zoo::AnimalKind kind) const {
    for (EnclosureView* view : GetScene().FindObjectsOfType<EnclosureView>(true)) {
        if (view->AnimalKind() == kind) {
            return *view;
        }
    }
    throw std::logic_error("test scene: no " + std::string(AnimalKindName(kind)) + " enclosure view");
}

engine::GameObject& TestScene::RaycasterBlocker() const {
    return Need(GetGame().RaycasterBlocker.Get(), "the raycaster blocker");
}

std::string TestScene::BoxCounterText() const {
    return Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").progressorText->Text();
}

bool TestScene::IsBoxCounterShown() const {
    const CanvasOpenBoxView& overlay = Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay");
    const engine::CanvasGroup& group = Need(overlay.canvasGroup.Get(), "the box overlay's canvas group");
    // The exact comparison is meant: an alpha of 0.99 during a fade still counts as not shown.
    return group.Alpha() == 1.0F && group.BlocksTouches() && group.Interactable();
}

bool TestScene::IsTopBarShown() const {
    const TopBarView& bar = Need(Ptr(TopBarView::Instance), "the top bar");
    // Reads the flag that drives the animator, not how far its animation has come, so it can be
    // true while the bar is still moving.
    return Need(bar.topBarAnimator.Get(), "the top bar's animator").GetBool("Show");
}

// The waits matter, because Tap throws if "next" is not on screen yet. Together with the two taps
// this moves the clock by about 3.1 seconds.
void TestScene::SkipIntro() {
    Wait(1);
    Tap(NextButton());
    Wait(1);
    Tap(NextButton());
    Wait(1.1);
}

zoo::AnimalKind TestScene::OpenBoxesUntilAnimal(int maxBoxes) {
    const OpenBoxView& openView = Get<OpenBoxView>();
    for (int i = 0; i < maxBoxes; ++i) {
        Tap(BoxButton());
        // What the box held is read while it is open, before Claim is tapped. The species is read
        // only after the claim, since claiming is what focuses the enclosure; the scene is left
        // focused there on return.
        const bool food = openView.GotFood();
        Tap(ClaimButton());
        if (!food) {
            return Need(EnclosureCameraHandler::Instance, "the camera focus").ChosenAnimal();
        }
    }
    throw std::runtime_error("test scene: no animal in " + std::to_string(maxBoxes) + " boxes");
}

void TestScene::OpenBoxesUntilFood(int maxBoxes) {
    const OpenBoxView& openView = Get<OpenBoxView>();
    for (int i = 0; i < maxBoxes; ++i) {
        Tap(BoxButton());
        const bool food = openView.GotFood();
        Tap(ClaimButton());
        if (food) {
            return;
        }
        // Claiming an animal moves the camera into its enclosure, so the view is left again before
        // the next round taps the box. On success nothing needs leaving, because food does not
        // change the focus.
        Tap(LeaveButton());
    }
    throw std::runtime_error("test scene: no food in " + std::to_string(maxBoxes) + " boxes");
}

} // namespace zoo::test
