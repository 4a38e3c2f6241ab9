/*
 * Runs the game program as separate processes to check that one data folder serves one game at a
 * time. A first run fills the folder with a saved game, a second is frozen while it holds the
 * lock, and further starts must then fail and leave every file's bytes as they were. Killing the
 * lock holder must free the folder for the next start.
 */
#include "support/ChildProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const fs::path Program = ZOO_PROGRAM;
const fs::path Onboarding = fs::path(ZOO_SOURCE_DIR) / "tests" / "e2e" / "onboarding.script";

pid_t Start(const std::vector<std::string>& arguments, const fs::path& errors) {
    return zoo::test::StartProgram(Program, arguments, errors);
}

int Wait(pid_t pid) {
    return zoo::test::WaitForProgram(pid);
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file below the folder, by its path there, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
        }
    }
    return files;
}

// The kernel's table of locks names the process that holds a flock.
bool HoldsAFlock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // The spaces around the id match it as a whole field, so 123 is not found inside 41234.
        if (line.find(" FLOCK ") != std::string::npos &&
            line.find(" " + std::to_string(pid) + " ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OneGamePerFolder, ASecondGameExitsWithItsCodeTouchingNothingUntilTheFirstIsGone) {
    const fs::path scratch = fs::temp_directory_path() / ("zoo-one-game-" + std::to_string(::getpid()));
    const fs::path folder = scratch / "data";
    const fs::path errors = scratch / "errors.txt";
    // A failed ASSERT returns before the removal at the end, and a later run can get the same
    // process id.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path played = scratch / "played.script";
    // Step 8 is where the onboarding run below leaves the save, so exit code 0 from this script at
    // the end also shows that the progress outlived the kill.
    std::ofstream(played) << "wait 1\nexpect step 8\n";
    ASSERT_EQ(Wait(Start({"--data-dir", folder.string(), "--script", Onboarding.string()}, errors)), 0)
        << Read(errors);

    // The first game plays on in real time; frozen once it holds the folder, so that whatever
    // changes in the folder from then on is the second game's doing.
    const pid_t first = Start({"--headless", "--data-dir", folder.string()}, scratch / "first.txt");
    // It plays until it is stopped: a failed check must not leave it running.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{first};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HoldsAFlock(first)) {
        int status = 0;
        // With WNOHANG, 0 means the child is still running; its process id here means it has ended
        // and could never take the lock.
        ASSERT_EQ(::waitpid(first, &status, WNOHANG), 0)
            << "the first game ended: " << Read(scratch / "first.txt");
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the first game never locked its folder";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    int stopped = 0;
    // kill only sends the signal. WUNTRACED makes waitpid return once the process has really
    // stopped, so the snapshot cannot race with its last writes. A stopped process keeps its
    // flock.
    ASSERT_EQ(::waitpid(first, &stopped, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    const auto before = Snapshot(folder);
    ASSERT_TRUE(before.contains("gsf.bin"));
    ASSERT_TRUE(before.contains("zoo-isles.lock"));

    const std::vector<std::vector<std::string>> seconds{
        {"--data-dir", folder.string(), "--script", played.string()},
        {"--data-dir", folder.string(), "--screenshot", (scratch / "shot.png").string()},
    };
    for (const auto& arguments : seconds) {
        SCOPED_TRACE(arguments[2]);
        EXPECT_EQ(Wait(Start(arguments, errors)), 4);
        EXPECT_THAT(Read(errors), HasSubstr("the game is already running on this data folder"));
        EXPECT_EQ(Snapshot(folder), before);
    }
    EXPECT_FALSE(fs::exists(scratch / "shot.png"));

    // A game killed outright leaves no stale lock behind.
    ::kill(first, SIGKILL);
    ::kill(first, SIGCONT);
    // Death by a signal is expected as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(Wait(first), 128 + SIGKILL);
    // Wait has collected the process, so its id may be reused; -1 keeps the Reaper from signalling
    // a stranger.
    reaper.pid = -1;
    EXPECT_EQ(Wait(Start({"--data-dir", folder.string(), "--script", played.string()}, errors)), 0)
        << Read(errors);
    fs::remove_all(scratch);
}

} // namespace
