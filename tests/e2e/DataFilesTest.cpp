/*
 * Runs the real game against a data folder that misbehaves, and checks that progress is kept and
 * the player is told why saving or loading failed. Faults come either from real file system
 * objects and permissions or from hooks in the engine's file code, which return an errno for a
 * chosen step. A test prepares the folder, plays scripts, and then compares the notice, the log
 * and the files on disk with the state in memory. The hooks are shared by the whole process, so
 * SeamReset clears them when a test or case ends.
 */
#include "engine/AtomicFile.h"
#include "flow/Game.h"
#include "scene/GameScene.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "support/GameDriver.h"
#include "views/SaveNoticeView.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing::HasSubstr;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::SaveFile;
using zoo::SaveNoticeView;
using zoo::test::GameDriver;
namespace fs = std::filesystem;

const fs::path SourceTree = ZOO_SOURCE_DIR;

void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
}

// Throws instead of returning null, so callers can use the result directly and a scene without the
// notice still fails the test.
const SaveNoticeView& Notice(GameDriver& driver) {
    const auto* notice = driver.Session().Scene().Scene().FindObjectOfType<SaveNoticeView>();
    if (!notice) {
        throw std::logic_error("the scene has no save notice");
    }
    return *notice;
}

// Opens a box, claims it and goes back to the island.
testing::AssertionResult PlayABox(GameDriver& driver) {
    testing::AssertionResult played = driver.Play("box-claim.script");
    // The leave script runs just when an enclosure is still in focus. If the first script failed,
    // its result is returned unchanged, with its message.
    if (played && driver.Session().Query("focused", {}) != "none") {
        played = driver.Play("leave.script");
    }
    return played;
}

// Counts the animals in memory. SavedAnimals below does the same for a save that was read back, so
// the two totals can be compared.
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
    // The stream above is closed by its own block before the mode changes. With no permission bits
    // set, an ordinary user's open fails, while root's succeeds and shows that permissions cannot
    // be used to cause the fault.
    fs::permissions(probe, fs::perms::none);
    const int fd = ::open(probe.c_str(), O_RDONLY);
    const bool held = fd < 0;
    if (fd >= 0) {
        ::close(fd);
    }
    // Removing a file needs write permission on the folder, not on the file, so this works
    // although the probe's mode is empty.
    fs::remove(probe);
    return held;
}

// A hook returns the errno that the given step should fail with, or 0 to let the step go ahead.
int DiskFull(engine::FileStep step) {
    return step == engine::FileStep::Write ? ENOSPC : 0;
}
int FolderNotWritable(engine::FileStep step) {
    return step == engine::FileStep::Open ? EACCES : 0;
}
// Matches on the file name alone, so other files in the data folder still open normally.
int SaveNotReadable(const fs::path& path) {
    return path.filename() == "gsf.bin" ? EACCES : 0;
}

// Clears the hooks in a destructor because a failed ASSERT returns from the test early. A hook
// left in place would make later tests fail for no reason of their own.
struct SeamReset {
    ~SeamReset() {
        engine::SetFileFaultHook(nullptr);
        engine::SetFileOpenFaultHook(nullptr);
    }
};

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
             // This check has to come before the folder is made read-only, since it creates a
             // probe file there.
             if (!PermissionsHold(folder)) {
                 std::cout << "[ note ] running as root: the read-only folder is the fault seam's\n";
                 engine::SetFileFaultHook(&FolderNotWritable);
                 return [] { engine::SetFileFaultHook(nullptr); };
             }
             // Read and execute stay on, so the existing save can still be opened and compared.
             // Without write permission no new file can be created in the folder.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             // The folder is captured by value, because this function is called after the outer
             // one has returned and its reference parameter is gone.
             return [folder] { fs::permissions(folder, fs::perms::owner_all); };
         },
         "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamReset reset;
        GameDriver driver(SourceTree);
        driver.WriteSave(LessonDone);
        ASSERT_TRUE(driver.Play("start.script"));
        EXPECT_FALSE(Notice(driver).IsShown());

        // The fault begins after the start script, so the save made at start succeeds and becomes
        // the last good one.
        const std::function<void()> undo = c.fail(driver.DataFolder());
        ASSERT_TRUE(PlayABox(driver));
        ASSERT_TRUE(PlayABox(driver));
        const GameData& game = zoo::Game::Instance->Data();
        // The refill due since the save brought the stock to 30 at start, and that was saved.
        EXPECT_EQ(game.RemainingBoxes(), 28) << "play goes on with the state in memory";
        // The memory has moved on to 28, from 30 less the two opened boxes, while the file still
        // holds 30.
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::FailedText(c.reason));
        EXPECT_EQ(driver.Saved().remainingBoxes, 30) << "the last good save is untouched";
        EXPECT_THAT(driver.PlayerLog(), HasSubstr("Error cannot save \"" + driver.SavePath().string()));
        EXPECT_TRUE(SaveFile::KeptUnreadable(driver.SavePath()).empty());

        undo();
        ASSERT_TRUE(driver.Play("save-now.script"));
        EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::SavedAgainText());
        const zoo::sGameData saved = driver.Saved();
        // `game` refers to the running game's own data, so these checks compare the file with the
        // state in memory after the retry.
        EXPECT_EQ(saved.remainingBoxes, game.RemainingBoxes());
        EXPECT_EQ(saved.foodCount, game.CurrentFoodCount);
        EXPECT_EQ(SavedAnimals(saved), Animals(game));
        // LessonDone's one zebra plus one item from each of the two boxes makes 3. Adding animals
        // and food together gives the same total whichever of them a box held.
        EXPECT_EQ(SavedAnimals(saved) + saved.foodCount, 1 + 2)
            << "both boxes opened while saving failed are saved";

        // Half a second more than the display time, so the check does not land on the moment the
        // notice goes away.
        driver.Session().Runner().RunFor(SaveNoticeView::SavedAgainSeconds + 0.5);
        EXPECT_FALSE(Notice(driver).IsShown()) << "\"saved again\" is shown briefly";
    }
}

int DiskFullForAppends(engine::FileStep step) {
    return step == engine::FileStep::Append ? ENOSPC : 0;
}

TEST(DataFiles, AnalyticsLinesStayWholeWhenTheDiskFillsUp) {
    const SeamReset reset;
    GameDriver driver(SourceTree);
    driver.WriteSave(LessonDone);
    ASSERT_TRUE(driver.Play("start.script"));
    // Counted after the start script, so that events logged earlier do not affect the result.
    const int before = driver.Count("OpenedBox");

    engine::SetFileFaultHook(&DiskFullForAppends);
    ASSERT_TRUE(PlayABox(driver));
    engine::SetFileFaultHook(nullptr);
    // The second box is what would expose a torn line: its text would be joined to any fragment
    // left by the failed append.
    ASSERT_TRUE(PlayABox(driver));

    const std::string text = engine::ReadWholeFile(driver.DataFolder() / "analytics.jsonl");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Every line reads back whole: a part left by the full disk would have been glued to the next.
    std::vector<zoo::test::AnalyticsLine> lines;
    ASSERT_NO_THROW(lines = driver.Analytics()) << text;
    EXPECT_EQ(driver.Count("OpenedBox"), before + 1) << "the box opened on the full disk is lost, whole";
}

// What is at a path, to see that the game left it as it was.
std::string Describe(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself, where status would follow it. The error code
    // version does not throw, so a missing path ends up as "nothing".
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) {
        return "link to " + fs::read_symlink(path).string();
    }
    // The type is settled before anything is opened, because opening a FIFO for reading waits
    // until a writer appears.
    if (fs::is_fifo(status)) {
        return "FIFO";
    }
    if (fs::is_directory(status)) {
        return "directory";
    }
    if (fs::is_regular_file(status)) {
        std::ifstream in(path, std::ios::binary);
        return "file: " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return "nothing";
}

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
        GameDriver::Notifications notifications = GameDriver::Notifications::Memory;
    };
    const auto fifo = [](const fs::path& path, const fs::path&) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    const auto realSave = [](const fs::path& folder) { return folder / "real-save.bin"; };
    // A FIFO can block whoever opens it and /dev/zero never ends, so a game that simply read these
    // paths to the end would hang. Rows with a `held` reason expect the save to stay untouched;
    // the others expect play without a notice.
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
             // The real save is moved here, not copied. In this row the snapshot of its old place
             // is therefore "nothing", and the check on `path` is the one that covers the
             // progress.
             fs::rename(realSave(folder), path);
             if (PermissionsHold(folder)) {
                 fs::permissions(path, fs::perms::none);
             } else {
                 std::cout << "[ note ] running as root: the unreadable save is the fault seam's\n";
                 engine::SetFileOpenFaultHook(&SaveNotReadable);
             }
         },
         "permission denied", "Permission denied"},
        {"save links to a missing file", "gsf.bin",
         [](const fs::path& path, const fs::path& folder) {
             // A link can be created without its target. The "unmounted" folder is not made, so
             // the link leads nowhere.
             fs::create_symlink(folder / "unmounted" / "gsf.bin", path);
         },
         "it is a link to a file that is not there", "is a link to a file that is not there"},
        {"save links to a real save", "gsf.bin",
         [&](const fs::path& path, const fs::path& folder) { fs::create_symlink(realSave(folder), path); },
         nullptr, ""},
        {"notifications are a FIFO", "notifications.json", fifo, nullptr,
         "The scheduled notifications cannot be read", GameDriver::Notifications::Desktop},
        {"analytics are a FIFO", "analytics.jsonl", fifo, nullptr, "is a FIFO, not a regular file"},
        {"analytics link elsewhere", "analytics.jsonl",
         [](const fs::path& path, const fs::path& folder) {
             std::ofstream(folder / "elsewhere.txt") << "not the game's";
             fs::create_symlink(folder / "elsewhere.txt", path);
         },
         nullptr, "it is a symbolic link, which is not followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamReset reset;
        GameDriver driver(SourceTree, c.notifications);
        const fs::path path = driver.DataFolder() / c.file;
        driver.WriteSave(LessonDone);
        // Moves the real save aside, which frees its path for the odd object. The snapshots have
        // to follow `make`, since they record what the game must leave alone.
        fs::rename(driver.SavePath(), realSave(driver.DataFolder()));
        c.make(path, driver.DataFolder());
        const std::string before = Describe(path);
        const std::string elsewhere = Describe(driver.DataFolder() / "elsewhere.txt");
        const std::string real = Describe(realSave(driver.DataFolder()));

        ASSERT_TRUE(driver.Play("start.script"));
        ASSERT_TRUE(driver.Play("save-now.script"));
        ASSERT_TRUE(driver.Play("pause.script"));
        engine::SetFileOpenFaultHook(nullptr);

        EXPECT_THAT(driver.PlayerLog(), HasSubstr(c.logged));
        EXPECT_TRUE(SaveFile::KeptUnreadable(driver.SavePath()).empty()) << "nothing was damaged";
        EXPECT_EQ(Describe(driver.DataFolder() / "elsewhere.txt"), elsewhere);
        // Comparing with a std::string compares the characters; two plain char pointers would
        // compare addresses. The checks after this block concern the save alone.
        if (c.file != std::string("gsf.bin")) {
            EXPECT_EQ(Describe(path), before);
            EXPECT_FALSE(Notice(driver).IsShown());
            continue;
        }
        EXPECT_EQ(Describe(realSave(driver.DataFolder())), real) << "the saved progress is untouched";
        if (c.held) {
            EXPECT_EQ(Describe(path), before) << "nothing is saved over it";
            EXPECT_EQ(Notice(driver).Shown(), SaveNoticeView::HeldText(c.held));
            EXPECT_THAT(driver.PlayerLog(), HasSubstr("Error the saved game \"" + driver.SavePath().string() +
                                                      "\" cannot be opened (" + c.held + ")"));
        } else {
            // The link is replaced by the new save; what it led to stays as it was.
            EXPECT_EQ(driver.Session().Query("step", {}), "8") << "the progress was loaded";
            // Following the link would report a regular file even if the link were still there, so
            // the path itself is examined.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_EQ(driver.Saved().remainingBoxes, 50);
            EXPECT_FALSE(Notice(driver).IsShown());
        }
    }
}

} // namespace
