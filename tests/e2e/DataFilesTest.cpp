/*
 * Runs the game against full disks, denied permissions and odd files, and checks that progress
 * survives, the player is told and other data stays untouched. Faults come from real permission
 * bits and file kinds or from the engine's file hooks, which are shared by the whole process and
 * therefore reset by SeamReset. Most tests write a save, start the game, bring in the fault and
 * then compare the state in memory, the save read back, the notice and the log. In the odd-file
 * test the fault has to be in place before the start. The last test builds a GameSession directly,
 * since its folders must come from the environment.
 */
#include "engine/base/AtomicFile.h"
#include "engine/system/Application.h"
#include "flow/Game.h"
#include "scene/GameScene.h"
#include "session/GameSession.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "state/SaveRetry.h"
#include "support/TestScene.h"
#include "views/SaveNoticeView.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testing::HasSubstr;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::SaveFile;
using zoo::SaveNoticeView;
using zoo::test::SavedEnclosure;
using zoo::test::TestScene;
namespace fs = std::filesystem;

void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
}

const SaveNoticeView& Notice(TestScene& driver) {
    // Looked up at each call instead of being kept, as the tests restart the session between
    // calls. A missing notice throws, which fails the test with a message and spares callers a
    // null check.
    const auto* notice = driver.Session().Scene().Scene().FindObjectOfType<SaveNoticeView>();
    if (!notice) {
        throw std::logic_error("the scene has no save notice");
    }
    return *notice;
}

// Opens a box, claims it and goes back to the island.
testing::AssertionResult PlayABox(TestScene& driver) {
    testing::AssertionResult played = driver.Play("box-claim.script");
    // Leaves only when the claim worked and an enclosure is still in focus. A failed script's own
    // message travels back in the result to the caller's ASSERT_TRUE.
    if (played && driver.Session().Query("focused", {}) != "none") {
        played = driver.Play("leave.script");
    }
    return played;
}

// Counts the animals of the running game over all islands, to be set against SavedAnimals(), which
// counts those in the file.
int Animals(const GameData& game) {
    int count = 0;
    for (const auto& island : game.Islands()) {
        for (const auto& enclosure : island->Enclosures()) {
            count += static_cast<int>(enclosure->EnclosedAnimals().size());
        }
    }
    return count;
}

int SavedAnimals(const zoo::sGameData& saved) {
    int count = 0;
    // The saved enclosures sit in one map with no island level, yet the total must match Animals()
    // once the save is up to date.
    for (const auto& [kind, enclosure] : saved.enclosures) {
        count += static_cast<int>(enclosure.enclosedAnimals.size());
    }
    return count;
}

// Tests run as root in CI, where permissions do not stop reading or writing: there the fault seam
// stands in for them, failing the open as the system would.
bool PermissionsHold(const fs::path& folder) {
    const fs::path probe = folder / "permission-probe";
    { std::ofstream(probe) << "x"; }
    // With no permission bits an ordinary user's open fails and gives a negative descriptor, so
    // the result is true; for root the open succeeds and the result is false.
    fs::permissions(probe, fs::perms::none);
    const int fd = ::open(probe.c_str(), O_RDONLY);
    const bool held = fd < 0;
    if (fd >= 0) {
        ::close(fd);
    }
    // Removing a file takes write permission on its folder, not on the file. The folder must
    // therefore still be writable when this function is called, for creating the probe as well as
    // for removing it.
    fs::remove(probe);
    return held;
}

// A hook returns the errno a step is to fail with, or 0 to let it go ahead. Here files still open
// and only writing to them fails.
int DiskFull(engine::FileStep step) {
    return step == engine::FileStep::Write ? ENOSPC : 0;
}
// Fails one step earlier than a full disk: the file cannot even be opened for writing.
int FolderNotWritable(engine::FileStep step) {
    return step == engine::FileStep::Open ? EACCES : 0;
}
// Matches on the file name alone, so the log, the preferences and a save kept under another name
// still open.
int SaveNotReadable(const fs::path& path) {
    return path.filename() == "gsf.bin" ? EACCES : 0;
}
// Has the same filter as SaveNotReadable but is installed as the read hook, so the file opens and
// the error comes only while its bytes are read.
int DiskFailsReadingTheSave(const fs::path& path) {
    return path.filename() == "gsf.bin" ? EIO : 0;
}

// Clears the hooks however a test ends, including the early return of a failed ASSERT, so that no
// fault leaks into the next case. The tests declare it before the driver, so it is destroyed after
// the driver.
struct SeamReset {
    ~SeamReset() {
        engine::SetFileFaultHook(nullptr);
        engine::SetFileOpenFaultHook(nullptr);
        engine::SetFileReadFaultHook(nullptr);
    }
};

// Takes one game through an outage and out of it: a good save at start, two boxes opened while
// saving fails, then the fault undone and a new save. The file must hold the old state until then
// and the whole new state afterwards.
TEST(DataFiles, AFailedSaveIsToldKeptInMemoryAndRetriedUntilItWorks) {
    struct Case {
        const char* name;
        // Makes saving fail; returns what undoes it.
        std::function<std::function<void()>(const fs::path& folder)> fail;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full",
         [](const fs::path&) {
             engine::SetFileFaultHook(&DiskFull);
             return [] { engine::SetFileFaultHook(nullptr); };
         },
         "the disk is full"},
        {"folder made read-only",
         [](const fs::path& folder) -> std::function<void()> {
             // Has to be asked before the folder loses its write bit, because the probe is created
             // in it. Both branches end in the same reason text, as the hook's EACCES is what the
             // real folder would give.
             if (!PermissionsHold(folder)) {
                 std::cout << "[ note ] running as root: the read-only folder is the fault seam's\n";
                 engine::SetFileFaultHook(&FolderNotWritable);
                 return [] { engine::SetFileFaultHook(nullptr); };
             }
             // Read and execute stay, so the existing save can still be opened; without write, no
             // file can be created, renamed or removed in the folder.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             // Copies the path, because the returned function runs after this call and its
             // reference parameter are gone.
             return [folder] { fs::permissions(folder, fs::perms::owner_all); };
         },
         "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamReset reset;
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(LessonDone);
        ASSERT_TRUE(driver.Play("start.script"));
        EXPECT_FALSE(Notice(driver).IsShown());

        // The fault comes only after the start, because the start itself has to save the stock of
        // 30 that the file is checked against later.
        const std::function<void()> undo = c.fail(driver.DataFolder());
        ASSERT_TRUE(PlayABox(driver));
        ASSERT_TRUE(PlayABox(driver));
        const GameData& game = zoo::Game::Instance->Data();
        // The refill due since the save brought the stock to 30 at start, and that was saved.
        EXPECT_EQ(game.RemainingBoxes(), 28) << "play goes on with the state in memory";
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::FailedText(c.reason));
        EXPECT_EQ(driver.Saved().remainingBoxes, 30) << "the last good save is untouched";
        EXPECT_THAT(driver.PlayerLog(), HasSubstr("Error cannot save \"" + driver.SaveFilePath().string()));
        // A failed write is not a damaged save, so no unreadable copy may have been set aside.
        EXPECT_TRUE(SaveFile::KeptUnreadable(driver.SaveFilePath()).empty());

        undo();
        ASSERT_TRUE(driver.Play("save-now.script"));
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::SavedAgainText());
        const zoo::sGameData saved = driver.Saved();
        EXPECT_EQ(saved.remainingBoxes, game.RemainingBoxes());
        EXPECT_EQ(saved.foodCount, game.CurrentFoodCount);
        EXPECT_EQ(SavedAnimals(saved), Animals(game));
        // The 1 is the zebra of LessonDone, and each box adds one animal or one portion of food.
        // Adding both counts gives 3 whichever the boxes held.
        EXPECT_EQ(SavedAnimals(saved) + saved.foodCount, 1 + 2)
            << "both boxes opened while saving failed are saved";

        // Runs half a second past the display time, so the notice has had time to go.
        driver.Session().Runner().RunFor(SaveNoticeView::SavedAgainSeconds + 0.5);
        EXPECT_FALSE(Notice(driver).IsShown()) << "\"saved again\" is shown briefly";
    }
}

// Island 0 with one tiger to go, four animals in all, so the next box is an animal: in the seeded
// session the tiger that completes its enclosure without finishing the island.
void OneTigerToGo(GameData& game) {
    game.TutorialStep = 8;
    game.CurrentFoodCount = 1;
    // The box then brings the third tiger, so the test can tell the files apart: 2 tigers before
    // the progress is saved, 3 after.
    for (const auto& [kind, count] : {std::pair{AnimalKind::Zebra, 1}, std::pair{AnimalKind::Tiger, 2},
                                      std::pair{AnimalKind::Elephant, 1}}) {
        for (int i = 0; i < count; ++i) {
            game.GetEnclosuresByAnimal(kind)->AddAnimal();
        }
    }
}

// Progress made while saving failed reaches the file without the player changing anything else once
// the disk is back: by the retry timer, when the game goes to the background, or when it is left.
TEST(DataFiles, ProgressMadeDuringAnOutageIsSavedOnceTheDiskIsBack) {
    struct Case {
        const char* name;
        // Runs with the disk back and no input; the notice must tell what became of the state.
        std::function<void(TestScene&)> then;
        // False for leaving the game, where the session has already been restarted and there is no
        // "saved again" notice to look for.
        bool noticeAfter;
    };
    const Case cases[] = {
        {"the retry timer",
         [](TestScene& driver) {
             // The tries are at most half a minute apart; stopped at the one that worked, while its
             // notice is up.
             for (double waited = 0; waited < zoo::SaveRetry::LongestDelaySeconds + 1; waited += 0.25) {
                 driver.Session().Runner().RunFor(0.25);
                 if (SavedEnclosure(driver.Saved(), AnimalKind::Tiger).enclosedAnimals.size() == 3) {
                     break;
                 }
             }
         },
         true},
        {"going to the background", [](TestScene& driver) { ASSERT_TRUE(driver.Play("pause.script")); },
         true},
        {"leaving the game", [](TestScene& driver) { driver.Session().Restart(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamReset reset;
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(OneTigerToGo);
        ASSERT_TRUE(driver.Play("start.script"));

        engine::SetFileFaultHook(&DiskFull);
        // Plays only the claim, without leaving the enclosure as PlayABox does, so the completion
        // popup stays open and no further action of the player can trigger a save.
        ASSERT_TRUE(driver.Play("box-claim.script"));
        ASSERT_EQ(driver.Session().Query("animals", {"Tiger"}), "3") << "the seeded box is a tiger";
        ASSERT_EQ(driver.Session().Query("popup", {"EnclosureCompleted"}), "visible");
        // Long enough for the tries to be half a minute apart.
        driver.Session().Runner().RunFor(40);
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::FailedText("the disk is full"));
        EXPECT_EQ(SavedEnclosure(driver.Saved(), AnimalKind::Tiger).enclosedAnimals.size(), 2U);
        const std::string log = driver.PlayerLog();
        // The first and the last position of the message differ as soon as it is logged twice,
        // though several tries fail during the 40 seconds.
        EXPECT_EQ(log.find("Error cannot save"), log.rfind("Error cannot save"))
            << "a disk that stays full is logged once, not at every try";

        engine::SetFileFaultHook(nullptr);
        // The disk is back, but a single frame is far shorter than the gap between tries, so the
        // notice must not change yet.
        driver.Session().Runner().RunFrame();
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::FailedText("the disk is full"))
            << "not \"saved again\" before the state is on disk";
        const GameData& game = zoo::Game::Instance->Data();
        // Copied as plain numbers because the leaving case restarts the session before they are
        // compared.
        const int boxes = game.RemainingBoxes();
        const int food = game.CurrentFoodCount;

        // An ASSERT inside one of these functions returns only from that function, so the checks
        // below still run after it.
        c.then(driver);
        const zoo::sGameData saved = driver.Saved();
        EXPECT_EQ(SavedEnclosure(saved, AnimalKind::Tiger).enclosedAnimals.size(), 3U);
        EXPECT_EQ(saved.remainingBoxes, boxes);
        EXPECT_EQ(saved.foodCount, food);
        if (c.noticeAfter) {
            EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::SavedAgainText());
            // The leaving case has restarted already; the other two do so here, so that in all
            // three the start below loads its state from the file.
            driver.Session().Restart();
        }
        ASSERT_TRUE(driver.Play("start.script"));
        EXPECT_EQ(driver.Session().Query("animals", {"Tiger"}), "3") << "a relaunch keeps the full enclosure";
        EXPECT_FALSE(Notice(driver).IsShown());
    }
}

// Only appends fail, so whole-file saves go on working and the loss is limited to the analytics
// lines.
int DiskFullForAppends(engine::FileStep step) {
    return step == engine::FileStep::Append ? ENOSPC : 0;
}

TEST(DataFiles, AnalyticsLinesStayWholeWhenTheDiskFillsUp) {
    const SeamReset reset;
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave(LessonDone);
    ASSERT_TRUE(driver.Play("start.script"));
    // Taken after the start, so that only the two boxes opened below can change the count.
    const int before = driver.Count("OpenedBox");

    engine::SetFileFaultHook(&DiskFullForAppends);
    ASSERT_TRUE(PlayABox(driver));
    engine::SetFileFaultHook(nullptr);
    ASSERT_TRUE(PlayABox(driver));

    const std::string text = engine::ReadWholeFile(driver.DataFolder() / "analytics.jsonl");
    // Stops here on an empty file, because back() must not be called on an empty string.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Every line reads back whole: a part left by the full disk would have been glued to the next.
    std::vector<zoo::test::AnalyticsLine> lines;
    ASSERT_NO_THROW(lines = driver.Analytics()) << text;
    // Two boxes were opened, the first with appends failing and the second with them working, so
    // exactly one event is added.
    EXPECT_EQ(driver.Count("OpenedBox"), before + 1) << "the box opened on the full disk is lost, whole";
}

// What is at a path, to see that the game left it as it was.
std::string Describe(const fs::path& path) {
    std::error_code error;
    // Looks at the path itself and not at what a link leads to, so a link swapped for a file shows
    // up as a change. The error code keeps a missing path from throwing; it ends up as "nothing".
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) {
        return "link to " + fs::read_symlink(path).string();
    }
    // Told from the status alone: opening a FIFO to read it would block until something opened it
    // for writing.
    if (fs::is_fifo(status)) {
        return "FIFO";
    }
    if (fs::is_directory(status)) {
        return "directory";
    }
    if (fs::is_regular_file(status)) {
        // The contents are part of the description, so a rewritten file differs even when its kind
        // and name are the same.
        std::ifstream in(path, std::ios::binary);
        return "file: " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return "nothing";
}

// Puts something unusual where a data file belongs and then starts, saves and pauses the game.
// Cases with a held reason must leave the path as it was and tell the player why; the other cases
// must play on normally.
TEST(DataFiles, OddFilesNeverHangTheGameLoseABitOrGoUnexplained) {
    struct Case {
        const char* name;
        const char* file;
        // Puts the odd thing at `path`; `folder` is the data folder, holding a real save beside it.
        std::function<void(const fs::path& path, const fs::path& folder)> make;
        // For the save: the reason the notice gives; nullptr when the save loads.
        const char* held;
        // What the log says about it.
        const char* logged;
        bool desktopReminders = false;
    };
    const auto fifo = [](const fs::path& path, const fs::path&) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    // The name differs from gsf.bin, so the fault functions, which match on that name, never touch
    // this copy.
    const auto realSave = [](const fs::path& folder) { return folder / "real-save.bin"; };
    const Case cases[] = {
        {"save is a FIFO", "gsf.bin", fifo, "it is a FIFO, not a file", "is a FIFO, not a regular file"},
        {"save is a directory", "gsf.bin",
         [](const fs::path& path, const fs::path&) { fs::create_directory(path); },
         "it is a directory, not a file", "is a directory, not a regular file"},
        {"save links to /dev/zero", "gsf.bin",
         [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/zero", path); },
         "it is a character device, not a file", "is a character device, not a regular file"},
        {"save may not be read", "gsf.bin",
         [&](const fs::path& path, const fs::path& folder) {
             // Moves the real save back to its own place, so in this case and the disk error case
             // nothing is left under the other name, before or after the run.
             fs::rename(realSave(folder), path);
             if (PermissionsHold(folder)) {
                 fs::permissions(path, fs::perms::none);
             } else {
                 std::cout << "[ note ] running as root: the unreadable save is the fault seam's\n";
                 engine::SetFileOpenFaultHook(&SaveNotReadable);
             }
         },
         "permission denied", "Permission denied"},
        {"the disk fails reading the save", "gsf.bin",
         [&](const fs::path& path, const fs::path& folder) {
             fs::rename(realSave(folder), path);
             engine::SetFileReadFaultHook(&DiskFailsReadingTheSave);
         },
         "the disk reported an error", "Input/output error"},
        {"save links to a missing file", "gsf.bin",
         [](const fs::path& path, const fs::path& folder) {
             // The folder in the link's target is never created, so the link itself exists but
             // leads nowhere.
             fs::create_symlink(folder / "unmounted" / "gsf.bin", path);
         },
         "it is a link to a file that is not there", "is a link to a file that is not there"},
        {"save links to a real save", "gsf.bin",
         [&](const fs::path& path, const fs::path& folder) { fs::create_symlink(realSave(folder), path); },
         nullptr, ""},
        {"notifications are a FIFO", "notifications.json", fifo, nullptr,
         "The scheduled notifications cannot be read", true},
        {"analytics are a FIFO", "analytics.jsonl", fifo, nullptr, "is a FIFO, not a regular file"},
        {"analytics link elsewhere", "analytics.jsonl",
         [](const fs::path& path, const fs::path& folder) {
             // This file must read the same after the run, which would show if analytics lines had
             // been appended through the link.
             std::ofstream(folder / "elsewhere.txt") << "not the game's";
             fs::create_symlink(folder / "elsewhere.txt", path);
         },
         nullptr, "it is a symbolic link, which is not followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamReset reset;
        zoo::test::TestSceneOptions options = zoo::test::ForScripts();
        options.DesktopReminders = c.desktopReminders;
        TestScene driver(options);
        const fs::path path = driver.DataFolder() / c.file;
        driver.WriteSave(LessonDone);
        // Clears the save's path for the odd thing while keeping the progress beside it, where the
        // link case can point to it.
        fs::rename(driver.SaveFilePath(), realSave(driver.DataFolder()));
        c.make(path, driver.DataFolder());
        // These three descriptions are taken before the game starts. A file that a case does not
        // use is described as "nothing" both times, so the same comparisons fit every case.
        const std::string before = Describe(path);
        const std::string elsewhere = Describe(driver.DataFolder() / "elsewhere.txt");
        const std::string real = Describe(realSave(driver.DataFolder()));

        ASSERT_TRUE(driver.Play("start.script"));
        ASSERT_TRUE(driver.Play("save-now.script"));
        ASSERT_TRUE(driver.Play("pause.script"));
        // Lifted before the checks, so that the reload further down meets a disk that works.
        engine::SetFileOpenFaultHook(nullptr);
        engine::SetFileReadFaultHook(nullptr);

        EXPECT_THAT(driver.PlayerLog(), HasSubstr(c.logged));
        // A save that cannot be reached is not a broken one, so it must not be set aside as
        // unreadable.
        EXPECT_TRUE(SaveFile::KeptUnreadable(driver.SaveFilePath()).empty()) << "nothing was damaged";
        EXPECT_EQ(Describe(driver.DataFolder() / "elsewhere.txt"), elsewhere);
        // Wrapped in a string because comparing two char pointers would compare addresses, not
        // text. The cases for notifications and analytics end here, since the save itself is in
        // order and no notice is due.
        if (c.file != std::string("gsf.bin")) {
            EXPECT_EQ(Describe(path), before);
            EXPECT_FALSE(Notice(driver).IsShown());
            continue;
        }
        EXPECT_EQ(Describe(realSave(driver.DataFolder())), real) << "the saved progress is untouched";
        if (c.held) {
            EXPECT_EQ(Describe(path), before) << "nothing is saved over it";
            EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::HeldText(c.held));
            EXPECT_THAT(driver.PlayerLog(),
                        HasSubstr("Error the saved game \"" + driver.SaveFilePath().string() +
                                  "\" cannot be opened (" + c.held + ")"));
            // Looks at the path without following links, so only the two cases with a real file in
            // place go on: the one without permissions and the one with the read error.
            if (fs::is_regular_file(fs::symlink_status(path))) {
                // The progress was only out of reach: once the file reads again, the game goes on.
                fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
                driver.Session().Restart();
                EXPECT_EQ(Describe(path), before) << "leaving the game writes nothing over it either";
                ASSERT_TRUE(driver.Play("start.script"));
                // Step 8 and one zebra are what LessonDone wrote, so they show that the old
                // progress came back and not a new game.
                EXPECT_EQ(driver.Session().Query("step", {}), "8");
                EXPECT_EQ(driver.Session().Query("animals", {"Zebra"}), "1");
                EXPECT_FALSE(Notice(driver).IsShown());
            }
        } else {
            // The link is replaced by the new save; what it led to stays as it was.
            EXPECT_EQ(driver.Session().Query("step", {}), "8") << "the progress was loaded";
            // The status does not follow links, so a link still in place would fail here even
            // though it leads to a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_EQ(driver.Saved().remainingBoxes, 50);
            EXPECT_FALSE(Notice(driver).IsShown());
        }
    }
}

} // namespace

namespace {

// Points HOME and the XDG folders at a test's own folder while it lives.
struct XdgHome {
    explicit XdgHome(const fs::path& root) {
        for (const auto& [name, value] :
             {std::pair{"HOME", root / "home"}, std::pair{"XDG_DATA_HOME", root / "data"},
              std::pair{"XDG_CONFIG_HOME", root / "config"}, std::pair{"XDG_STATE_HOME", root / "state"}}) {
            // Read and copied into a string before setenv runs, because the pointer from getenv
            // may no longer be valid after the variable is changed.
            const char* before = std::getenv(name);
            saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~XdgHome() {
        for (const auto& [name, value] : saved) {
            // A variable that was unset before is removed again and not set to an empty text, so
            // later tests in the same process find the environment as it was.
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    }
    // The names are string literals and outlive this object, so plain pointers are enough. An
    // empty optional means the variable was not set, which differs from being set to nothing.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// Without --data-dir the preferences live in the config folder and the log in the state folder; what
// an earlier version left in the data folder moves there at the first start, and nothing is lost.
TEST(DataFiles, PreferencesAndLogsMoveToTheirXdgFoldersAtTheFirstStart) {
    // The process id keeps runs at the same time apart, and removing the folder first clears what
    // an interrupted run with the same id left.
    const fs::path root = fs::temp_directory_path() / ("xdg-folders-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path data = root / "data" / "ostrel" / "zoo-isles";
    fs::create_directories(data);
    engine::WriteFileAtomically(data / "prefs.json", "{\n  \"muted\": \"true\"\n}\n");
    engine::WriteFileAtomically(data / "player.log", "an older run's line\n");
    engine::WriteFileAtomically(data / "player.log.1", "an even older line\n");
    {
        // Has to exist before the session, which finds its folders through the environment, and
        // being declared first it is destroyed last. The block also ends the session before the
        // files are read below.
        XdgHome home(root);
        zoo::SessionOptions options;
        // Content is the only folder given here; with no data folder in the options, the XDG
        // variables decide where things go.
        options.contentFolder = fs::path(ZOO_SOURCE_DIR) / "content";
        options.headless = true;
        options.logToStderr = false;
        zoo::GameSession session(options);
        EXPECT_EQ(session.App().DataFolder(), data);
        EXPECT_EQ(session.App().GetPreferences().GetString("muted"), "true");
    }
    const fs::path config = root / "config" / "ostrel" / "zoo-isles";
    const fs::path state = root / "state" / "ostrel" / "zoo-isles";
    // The old places must be empty, which tells a move from a copy.
    EXPECT_FALSE(fs::exists(data / "prefs.json"));
    EXPECT_FALSE(fs::exists(data / "player.log"));
    std::ifstream prefs(config / "prefs.json");
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(prefs), {}), HasSubstr("\"muted\": \"true\""));
    std::ifstream log(state / "player.log");
    // Looks for a part of the text and not the whole, so lines written by the new run may stand
    // beside the old one.
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(log), {}), HasSubstr("an older run's line"));
    EXPECT_TRUE(fs::exists(state / "player.log.1"));
    // The checks above are all EXPECTs, so a failed one still gets as far as this cleanup.
    fs::remove_all(root);
}

} // namespace
