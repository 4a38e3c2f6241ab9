/*
 * Runs the real game session in a temporary folder and lets a test look at what it leaves there. A
 * test may first write a save, then plays scripts against the one session, and afterwards reads
 * the save, the analytics lines or the log. Those readers open the files anew on each call, so
 * they show the state on disk at that moment. The save has to be written before the session
 * starts.
 */
#include "support/GameDriver.h"

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/SettableClock.h"
#include "platform/AnalyticsService.h"
#include "services/NotificationsManager.h"
#include "session/ScriptRunner.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <stdexcept>
#include <unistd.h>

namespace zoo::test {

namespace {

// A folder name from the running test's name; parameterised names carry slashes.
std::string FolderName() {
    // Null outside a running test, hence the fallback name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name() : "session";
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '-');
    // Every driver of a test gets a folder of its own.
    static int count = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // drivers of one process apart, as in "zoo-e2e-4711-Save-Loads-2".
    return "zoo-e2e-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(++count);
}

// Gives an empty string for a member that is absent or not a string, since design and error events
// carry different members.
std::string TextOr(const engine::Json& object, std::string_view key) {
    const engine::Json* member = object.Find(key);
    return member && member->IsString() ? member->AsString() : std::string();
}

} // namespace

engine::DateTime GameDriver::ScriptStart() {
    return engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
}

GameDriver::GameDriver(const std::filesystem::path& sourceTree, Notifications notifications)
    : dataFolder(std::filesystem::temp_directory_path() / FolderName()),
      scriptFolder(sourceTree / "tests" / "e2e") {
    // A folder left by an earlier process with the same id could hold an old save, which this
    // session would then load.
    std::filesystem::remove_all(dataFolder);
    std::filesystem::create_directories(dataFolder);
    SessionOptions options;
    options.dataFolder = dataFolder;
    options.contentFolder = sourceTree / "content";
    options.headless = true;
    options.seed = 1;
    options.logToStderr = false;
    options.memoryNotifications = notifications == Notifications::Memory;
    if (notifications == Notifications::Desktop) {
        // A desktop notifier would put the test's reminders on the developer's screen.
        options.desktopNotifier = "";
    }
    session = std::make_unique<GameSession>(std::move(options));
    session->Clock()->Set(ScriptStart());
}

GameDriver::~GameDriver() {
    // The session goes first, while its folder still exists for anything it writes on closing. The
    // removal comes last and takes an error code, so that a failure does not throw out of the
    // destructor.
    session.reset();
    // The analytics service outlives the session; it must not write into a removed folder.
    platform::AnalyticsService::SetDataFolder({});
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
}

void GameDriver::WriteSave(const std::function<void(GameData&)>& shape,
                           const std::function<void(sGameData&)>& edit) {
    if (session->IsStarted()) {
        throw std::logic_error("the save must be written before the session starts");
    }
    // Set again because the test may have moved the clock through Session() since construction. It
    // comes before the GameData is made, so that times read while it is built and shaped start
    // from ScriptStart.
    session->Clock()->Set(ScriptStart());
    GameData game;
    if (shape) {
        shape(game);
    }
    // The snapshot is taken after `shape` has run, and `edit` changes only the snapshot. Either
    // function may be empty.
    sGameData snapshot(game);
    if (edit) {
        edit(snapshot);
    }
    engine::WriteFileAtomically(SavePath(), EncodeSave(snapshot));
}

void GameDriver::WriteSaveBytes(const std::string& bytes) {
    if (session->IsStarted()) {
        throw std::logic_error("the save must be written before the session starts");
    }
    // Bypasses the codec, so the bytes need not form a valid save.
    std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << bytes;
}

::testing::AssertionResult GameDriver::Play(const std::string& name) {
    std::ifstream script(scriptFolder / name);
    if (!script) {
        return ::testing::AssertionFailure() << "cannot open the script " << (scriptFolder / name);
    }
    ScriptRunner runner(*session, nullptr);
    try {
        runner.Run(script, name);
    } catch (const ScriptError& error) {
        // A script error brings a complete message. Any other exception is given the script's name
        // and line below, as in "NAME:12: the game failed: ...".
        return ::testing::AssertionFailure() << error.what();
    } catch (const std::exception& error) {
        // The game itself threw out of a frame or a query.
        return ::testing::AssertionFailure()
               << name << ":" << runner.LineNumber() << ": the game failed: " << error.what();
    }
    return ::testing::AssertionSuccess();
}

const platform::LocalNotifications& GameDriver::Reminders() const {
    const NotificationsManager* manager = NotificationsManager::instance;
    if (!manager || !manager->NotificationsPlatform()) {
        throw std::logic_error("the scene has no notification adapter");
    }
    return *manager->NotificationsPlatform();
}

sGameData GameDriver::Saved() const {
    const std::string bytes = engine::ReadWholeFile(SavePath());
    // The span only points into `bytes`, which must stay alive until the decoding is done.
    return DecodeSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A file that does not exist gives an empty list, not an error.
std::vector<AnalyticsLine> GameDriver::Analytics() const {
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
        // Stays unset when the event has no value, which is different from a value of 0.
        if (const engine::Json* value = event.Find("value")) {
            line.value = value->AsDouble();
        }
        line.severity = TextOr(event, "severity");
        line.message = TextOr(event, "message");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> GameDriver::DesignIds() const {
    std::vector<std::string> ids;
    for (const AnalyticsLine& line : Analytics()) {
        if (line.kind == "design") {
            ids.push_back(line.id);
        }
    }
    return ids;
}

// Counts exact matches only, not ids that begin with the given one.
int GameDriver::Count(std::string_view designId) const {
    const std::vector<std::string> ids = DesignIds();
    return static_cast<int>(std::count(ids.begin(), ids.end(), designId));
}

std::string GameDriver::PlayerLog() const {
    return engine::ReadWholeFile(dataFolder / "player.log");
}

void TapTarget(GameSession& session, const std::string& target) {
    const auto located = session.Locate(target);
    // ASSERT_TRUE leaves only this function: the calling test runs on unless it checks for a fatal
    // failure itself.
    ASSERT_TRUE(located.point) << target << ": " << located.problem;
    session.Press(*located.point);
    // The press gets a frame of its own; without it the game would see press and release together.
    session.Runner().RunFrame();
    session.Release(*located.point);
    session.Runner().RunFrame();
}

const sEnclosureData& SavedEnclosure(const sGameData& saved, AnimalKind kind) {
    for (const auto& [key, enclosure] : saved.enclosures) {
        if (key == kind) {
            // Refers into `saved`, so the caller must keep that object: a reference taken from
            // SavedEnclosure(driver.Saved(), kind) dangles once the statement ends.
            return enclosure;
        }
    }
    throw std::runtime_error("the save has no " + std::string(AnimalKindName(kind)) + " enclosure");
}

} // namespace zoo::test
