/*
 * Runs the game headless over a data folder and lets a test drive it and read back what it did.
 * The constructor only prepares the session, clock and save; the scene itself begins at the first
 * Start(), which many helpers call for themselves, so saves have to be written before any of
 * those. Input goes through the session as press, move and release with frames run in between.
 * Results come either from live scene objects or from the save, analytics and log files in the
 * data folder. Need() turns a missing object into an exception that says what was missing.
 */
#include "support/TestScene.h"

#include "engine/base/AtomicFile.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraBrain.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/VirtualCamera.h"
#include "engine/system/AddressOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/TextLabel.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "services/NotificationsManager.h"
#include "session/ScriptRunner.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/sGameData.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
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

// A folder of its own, named after the running test so a left-over one says who left it.
std::unique_ptr<TempFolder> MakeFolder(const std::string& what) {
    // GoogleTest gives null here when no test is running, and the folder name is then just the
    // "zoo-" part and `what`.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "zoo-" + what;
    if (test) {
        name += "-" + std::string(test->test_suite_name()) + "-" + test->name();
    }
    // Parameterised tests have slashes in their names. Left in, a slash would make the folder
    // pattern point into a parent folder that does not exist, and mkdtemp would fail.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '-');
    // Well inside a file name's 255 bytes, whatever the test is called.
    name.resize(std::min<std::size_t>(name.size(), 120));
    return std::make_unique<TempFolder>(name);
}

// A missing member and one that is not a string both give an empty string, so callers cannot tell
// the two apart.
std::string TextOr(const engine::Json& object, std::string_view key) {
    const engine::Json* member = object.Find(key);
    return member && member->IsString() ? member->AsString() : std::string();
}

// Scene singletons are plain pointers or checked references, as their classes choose.
template <class T> T* Ptr(T* value) {
    return value;
}
template <class T> T* Ptr(const engine::Ref<T>& value) {
    return value.Get();
}

// Hands back a reference to an object it does not own, or throws with `what` in the message, so a
// broken scene shows up as a readable test failure instead of a null dereference.
template <class T> T& Need(T* value, const std::string& what) {
    if (value == nullptr) {
        throw std::logic_error("test scene: " + what + " is missing");
    }
    return *value;
}

} // namespace

// The root is fixed when the tests are compiled, so the result does not depend on the folder they
// are run from.
std::filesystem::path ContentFolder() {
    return std::filesystem::path(ZOO_SOURCE_DIR) / "content";
}

// Parsed on the first call and kept until the program ends, so the returned reference stays valid.
// The text comes from the source content folder; changes a test makes through EditContent do not
// appear here.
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

void AddAnimals(GameData& data, zoo::AnimalKind kind, int count) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    for (int i = 0; i < count; ++i) {
        enclosure.AddAnimal();
    }
}

// Gives every place in the enclosure, up to MaxNumAnimals() and not just the animals held, the
// same expiry. With now at 10:00 and hoursAgo 2 each one expired at 08:00; a negative hoursAgo
// puts the expiry in the future.
void StarveAnimals(GameData& data, zoo::AnimalKind kind, engine::DateTime now, double hoursAgo) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    enclosure.SetAnimalLifeExpiration(std::vector<engine::DateTime>(
        static_cast<std::size_t>(enclosure.MaxNumAnimals()), now.AddHours(-hoursAgo)));
}

// The tutorial step is set before `prepare` runs, so `prepare` can still override it. An empty
// `prepare` is allowed.
TestSceneOptions InNormalPlay(std::function<void(GameData&)> prepare) {
    TestSceneOptions options;
    options.SavedGame = [prepare = std::move(prepare)](GameData& data) {
        data.TutorialStep = 8;
        if (prepare) {
            prepare(data);
        }
    };
    return options;
}

// A fixed UTC moment, the same as the default Start in SoakOptions, so that runs do not depend on
// the real date.
engine::DateTime ScriptStart() {
    return engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
}

TestSceneOptions ForScripts() {
    TestSceneOptions options;
    options.Seed = 1;
    options.RecordAddresses = false;
    return options;
}

// dataFolder is worked out from ownDataFolder, so ownDataFolder must stay declared before it in
// the class. A folder passed in by the caller is used as it is and not removed, which lets a later
// scene carry on from the same files.
TestScene::TestScene(TestSceneOptions options)
    : ownDataFolder(options.DataFolder.empty() ? MakeFolder("data") : nullptr),
      dataFolder(ownDataFolder ? ownDataFolder->Path() : options.DataFolder) {
    SessionOptions session;
    session.dataFolder = dataFolder;
    session.contentFolder = PrepareContent(options);
    session.width = options.Width;
    session.height = options.Height;
    session.headless = true;
    session.seed = options.Seed;
    // Quiet unless asked: ZOO_TEST_LOG=1 shows the game's log while debugging a test.
    session.logToStderr = std::getenv("ZOO_TEST_LOG") != nullptr;
    session.memoryNotifications = !options.DesktopReminders;
    if (options.DesktopReminders) {
        // A desktop notifier would put the test's reminders on the developer's screen.
        session.desktopNotifier = "";
    }
    // The callback is copied into the hook because `options` is gone once the constructor returns,
    // while the session keeps the hook.
    if (options.ConfigureGame) {
        session.beforeWake = [configure = options.ConfigureGame](Scene& scene) {
            configure(Need(scene.FindObjectOfType<Game>(true), "the game controller"));
        };
    }
    // `this->` is needed because the local SessionOptions hides the member of the same name. The
    // local has been moved from after this line.
    this->session = std::make_unique<GameSession>(std::move(session));
    this->session->Clock()->Set(options.Start);
    if (options.RecordAddresses) {
        this->session->App().SetAddressOpener(engine::AddressOpener::Recording());
    }
    // Either callback alone is enough to write a save. With neither, nothing is written and a save
    // already in the data folder stays.
    if (options.SavedGame || options.SavedSnapshot) {
        WriteSave(options.SavedGame, options.SavedSnapshot);
    }
}

// The session goes first: it writes into the data folder until it ends.
TestScene::~TestScene() {
    // The explicit reset keeps this order however the members are declared.
    session.reset();
}

// Does nothing for a folder the caller supplied, since that one is not removed anyway. An edited
// content folder is still deleted.
void TestScene::KeepDataFolder() {
    if (ownDataFolder) {
        ownDataFolder->Keep();
    }
}

// Without an edit the session reads the source content directly. With one, the top-level JSON
// files are parsed into a map keyed by file name, changed by the callback and written to a
// temporary folder, so the source stays untouched. Entries the callback adds are written too, and
// entries it erases are left out; files of other types are not copied.
std::filesystem::path TestScene::PrepareContent(const TestSceneOptions& options) {
    if (!options.EditContent) {
        return ContentFolder();
    }
    std::map<std::string, engine::Json> files;
    for (const auto& entry : std::filesystem::directory_iterator(ContentFolder())) {
        if (entry.path().extension() == ".json") {
            files[entry.path().filename().string()] =
                engine::Json::Parse(engine::ReadWholeFile(entry.path()));
        }
    }
    options.EditContent(files);
    editedContent = MakeFolder("content");
    for (const auto& [name, document] : files) {
        engine::WriteFileAtomically(*editedContent / name, document.Dump(engine::JsonFormat::Pretty));
    }
    return editedContent->Path();
}

// Starts from a new GameData, not from the save on disk, and replaces the whole file. `shape`
// works on the game's own state; `edit` then works on the snapshot taken from it, so it has the
// last word on what is stored.
void TestScene::WriteSave(const std::function<void(GameData&)>& shape,
                          const std::function<void(sGameData&)>& edit) {
    if (session->IsStarted()) {
        throw std::logic_error("test scene: the save must be written before the scene is built");
    }
    GameData game;
    if (shape) {
        shape(game);
    }
    sGameData snapshot(game);
    if (edit) {
        edit(snapshot);
    }
    engine::WriteFileAtomically(SaveFilePath(), EncodeSave(snapshot));
}

// Skips the encoder, so a test can put down contents that EncodeSave would not produce, such as a
// cut-off save.
void TestScene::WriteSaveBytes(const std::string& bytes) {
    if (session->IsStarted()) {
        throw std::logic_error("test scene: the save must be written before the scene is built");
    }
    std::ofstream(SaveFilePath(), std::ios::binary | std::ios::trunc) << bytes;
}

::testing::AssertionResult TestScene::Play(const std::string& name) {
    const std::filesystem::path script = std::filesystem::path(ZOO_SOURCE_DIR) / "tests" / "e2e" / name;
    std::ifstream in(script);
    if (!in) {
        return ::testing::AssertionFailure() << "cannot open the script " << script;
    }
    ScriptRunner runner(*session, nullptr);
    try {
        // A ScriptError is reported with its own message alone. Other exceptions get the script
        // name and current line put in front, as in "tour.txt:12: the game failed: ...".
        runner.Run(in, name);
    } catch (const ScriptError& error) {
        return ::testing::AssertionFailure() << error.what();
    } catch (const std::exception& error) {
        // The game itself threw out of a frame or a query.
        return ::testing::AssertionFailure()
               << name << ":" << runner.LineNumber() << ": the game failed: " << error.what();
    }
    return ::testing::AssertionSuccess();
}

// Called again and again by the helpers, so it must stay harmless on a session that is already
// running. After the first call WriteSave and WriteSaveBytes throw.
void TestScene::Start() {
    session->Start();
}

engine::Scene& TestScene::GetScene() {
    Start();
    return session->Scene().Scene();
}

platform::AdMediation& TestScene::Ads() {
    Start();
    return session->Ads();
}

Game& TestScene::GetGame() {
    return Get<Game>();
}

GameData& TestScene::Data() {
    return GetGame().Data();
}

void TestScene::Frames(int count) {
    Start();
    session->Runner().RunFrames(count);
}

void TestScene::Wait(double seconds) {
    Start();
    session->Runner().RunFor(seconds);
}

// Empty when the target has no point on screen. The reason is dropped here; Tap() puts it in its
// exception.
std::optional<engine::Vector2> TestScene::Locate(const std::string& target) {
    Start();
    return session->Locate(target).point;
}

// The point is looked up once, so the release lands where the press did even if the target moves.
// Press and release each get a frame of their own, which makes a tap cost two frames.
void TestScene::Tap(const std::string& target) {
    Start();
    const ScreenTarget located = session->Locate(target);
    if (!located.point) {
        throw std::runtime_error("test scene: cannot tap \"" + target + "\": " + located.problem);
    }
    session->Press(*located.point);
    Frames(1);
    session->Release(*located.point);
    Frames(1);
}

void TestScene::TapEnclosure(zoo::AnimalKind kind) {
    Tap("enclosure:" + std::string(AnimalKindName(kind)));
}

// The world point is projected once, and `movement` is in screen units. A movement of (100, 0) in
// 5 steps goes 20 per frame and takes 7 frames, counting those after the press and the release.
// With 0 steps it becomes a plain tap.
void TestScene::Drag(engine::Vector3 world, engine::Vector2 movement, int steps) {
    Start();
    const Vector3 screen = Need(engine::Camera::Main(), "the main camera").WorldToScreenPoint(world);
    Vector2 at{screen.x, screen.y};
    session->Press(at);
    Frames(1);
    for (int i = 0; i < steps; ++i) {
        at += movement / static_cast<float>(steps);
        session->Move(at);
        Frames(1);
    }
    session->Release(at);
    Frames(1);
}

std::string TestScene::Query(const std::string& line) {
    return session->QueryLine(line);
}

engine::Button& TestScene::Control(std::string_view name) {
    Start();
    return Need(session->Scene().Control(name), "the control \"" + std::string(name) + "\"");
}

// Two answers count as on screen; any other gives false.
bool TestScene::IsPopupOnScreen(std::string_view name) {
    const std::string state = Query("popup " + std::string(name));
    return state == "showing" || state == "visible";
}

// Compares with the whole line, so partly typed text does not count. `line` counts from 0, and a
// negative or too large index throws from at(). With maxSeconds 0 the text is checked once and no
// frame is run.
bool TestScene::WaitForLine(int line, double maxSeconds) {
    const std::string& whole = DialogueLines().at(static_cast<std::size_t>(line));
    for (double waited = 0; waited < maxSeconds; waited += FrameSeconds) {
        if (Query("dialogue") == whole) {
            return true;
        }
        Frames(1);
    }
    // The loop checks before each frame, so the result of its last frame still has to be looked
    // at.
    return Query("dialogue") == whole;
}

bool TestScene::IsDialogueShown() {
    Start();
    const OnboardingDialogContent& box = Need(OnboardingDialogContent::instance, "the dialogue box");
    return Need(box.OnboardingAnimator.Get(), "the dialogue animator").IsInState("Shown");
}

// Empty when the answer is not the name of an animal.
std::optional<zoo::AnimalKind> TestScene::Focused() {
    return ParseAnimalKind(Query("focused"));
}

// A missing camera or brain throws, but the brain's own answer is passed on unchecked, so callers
// should be ready for null.
engine::VirtualCamera* TestScene::LiveCamera() {
    Start();
    const engine::Camera& mainCamera = Need(engine::Camera::Main(), "the main camera");
    return Need(mainCamera.GetGameObject().GetComponent<engine::CameraBrain>(), "the camera brain")
        .LiveCamera();
}

IslandView& TestScene::Island(int island) {
    for (IslandView* view : GetScene().FindObjectsOfType<IslandView>(true)) {
        if (view->islandId == island) {
            return *view;
        }
    }
    throw std::logic_error("test scene: no island view " + std::to_string(island));
}

engine::VirtualCamera& TestScene::IslandCamera(int island) {
    return Need(Island(island).camera.Get(), "the island camera");
}

engine::Animator& TestScene::IslandAnimator(int island) {
    return Need(Island(island).animator.Get(), "the island animator");
}

EnclosureView& TestScene::Enclosure(zoo::AnimalKind kind) {
    for (EnclosureView* view : GetScene().FindObjectsOfType<EnclosureView>(true)) {
        if (view->AnimalKind() == kind) {
            return *view;
        }
    }
    throw std::logic_error("test scene: no " + std::string(AnimalKindName(kind)) + " enclosure view");
}

engine::GameObject& TestScene::RaycasterBlocker() {
    return Need(GetGame().RaycasterBlocker.Get(), "the raycaster blocker");
}

std::string TestScene::BoxCounterText() {
    Start();
    return Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").progressorText->Text();
}

// Alpha must be exactly 1, so an overlay that is still fading counts as not shown, as does one
// that does not take touches.
bool TestScene::IsBoxCounterShown() {
    Start();
    const CanvasOpenBoxView& overlay = Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay");
    const engine::CanvasGroup& group = Need(overlay.canvasGroup.Get(), "the box overlay's canvas group");
    return group.Alpha() == 1.0F && group.BlocksTouches() && group.Interactable();
}

// Reads the animator's parameter, which tells what the bar was asked to do and not how far its
// movement has got.
bool TestScene::IsTopBarShown() {
    Start();
    const TopBarView& bar = Need(Ptr(TopBarView::Instance), "the top bar");
    return Need(bar.topBarAnimator.Get(), "the top bar's animator").GetBool("Show");
}

// Takes 3.1 seconds of waiting plus four frames for the two taps.
void TestScene::SkipIntro() {
    Wait(1);
    Tap("next");
    Wait(1);
    Tap("next");
    Wait(1.1);
}

// Returns with the new animal claimed and the camera focus still on it; going back is left to the
// caller. Food boxes are claimed and passed over.
zoo::AnimalKind TestScene::OpenBoxesUntilAnimal(int maxBoxes) {
    const OpenBoxView& openView = Get<OpenBoxView>();
    for (int i = 0; i < maxBoxes; ++i) {
        Tap("box");
        // Read between opening and claiming, while the result still belongs to this box.
        const bool food = openView.GotFood();
        Tap("claim");
        if (!food) {
            return Need(EnclosureCameraHandler::Instance, "the camera focus").ChosenAnimal();
        }
    }
    throw std::runtime_error("test scene: no animal in " + std::to_string(maxBoxes) + " boxes");
}

void TestScene::OpenBoxesUntilFood(int maxBoxes) {
    const OpenBoxView& openView = Get<OpenBoxView>();
    for (int i = 0; i < maxBoxes; ++i) {
        Tap("box");
        const bool food = openView.GotFood();
        Tap("claim");
        if (food) {
            return;
        }
        // Claiming an animal moves the focus to it, so the view has to be left before the next box
        // can be tapped. The food case returns earlier and needs no such step.
        Tap("leave");
    }
    throw std::runtime_error("test scene: no food in " + std::to_string(maxBoxes) + " boxes");
}

// Does not start the scene, so it throws if called before the notifications manager exists.
const platform::LocalNotifications& TestScene::Reminders() const {
    const NotificationsManager* manager = NotificationsManager::instance;
    if (!manager || !manager->NotificationsPlatform()) {
        throw std::logic_error("the scene has no notification adapter");
    }
    return *manager->NotificationsPlatform();
}

// Decodes the file afresh on each call, so it shows what was last written, which can lag behind
// Data(). The span only borrows `bytes`, which must outlive the decoding.
sGameData TestScene::Saved() const {
    const std::string bytes = engine::ReadWholeFile(SaveFilePath());
    return DecodeSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// One JSON object per line, in file order. A file that does not exist yet gives an empty list.
std::vector<AnalyticsLine> TestScene::Analytics() const {
    std::vector<AnalyticsLine> lines;
    std::ifstream in(dataFolder / "analytics.jsonl");
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) {
            continue;
        }
        const engine::Json event = engine::Json::Parse(text);
        AnalyticsLine line;
        line.utc = TextOr(event, "client_utc");
        line.kind = TextOr(event, "kind");
        line.id = TextOr(event, "id");
        // An event without a value keeps the default of AnalyticsLine.
        if (const engine::Json* value = event.Find("value")) {
            line.value = value->AsDouble();
        }
        line.severity = TextOr(event, "severity");
        line.message = TextOr(event, "message");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> TestScene::DesignIds() const {
    std::vector<std::string> ids;
    for (const AnalyticsLine& line : Analytics()) {
        if (line.kind == "design") {
            ids.push_back(line.id);
        }
    }
    return ids;
}

// Counts exact matches only, not ids that merely begin with designId, and reads the analytics file
// again on each call.
int TestScene::Count(std::string_view designId) const {
    const std::vector<std::string> ids = DesignIds();
    return static_cast<int>(std::count(ids.begin(), ids.end(), designId));
}

std::string TestScene::PlayerLog() const {
    return engine::ReadWholeFile(dataFolder / "player.log");
}

// The reference points into `saved`, so keep the snapshot in a variable: one taken from a
// temporary Saved() result dangles after the statement.
const sEnclosureData& SavedEnclosure(const sGameData& saved, AnimalKind kind) {
    for (const auto& [key, enclosure] : saved.enclosures) {
        if (key == kind) {
            return enclosure;
        }
    }
    throw std::runtime_error("the save has no " + std::string(AnimalKindName(kind)) + " enclosure");
}

} // namespace zoo::test
