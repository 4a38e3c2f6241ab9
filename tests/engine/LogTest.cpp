/*
 * Sends messages through the static Log functions and checks what reaches captures, stderr, added
 * sinks and a log file. The stderr switch, the list of sinks, the open file and the current clock
 * are shared by the whole process, so each test that changes one of them puts it back before it
 * ends. An early exit between change and restore would leak into the tests that follow.
 */
#include "engine/base/Log.h"

#include "engine/base/Clock.h"
#include "engine/base/SettableClock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A file that cannot be opened gives an empty list, because getline fails at once.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(LogTest, CaptureRecordsWhileAlive) {
    LogCapture outer;
    {
        // Captures nest: while both are alive, each message is recorded by the inner and the outer
        // one.
        LogCapture inner;
        Log::Info("loaded 3 islands");
        Log::Warning("unknown key \"x\" skipped");
        Log::Error("save failed: disk full");
        ASSERT_EQ(inner.Entries().size(), 3U);
        EXPECT_EQ(inner.Entries()[1].Level, LogLevel::Warning);
        EXPECT_EQ(inner.Entries()[1].Text, "unknown key \"x\" skipped");
        EXPECT_TRUE(inner.Contains(LogLevel::Error, "disk full"));
        EXPECT_FALSE(inner.Contains(LogLevel::Warning, "disk full"));
        // Info messages are recorded under LogLevel::Plain.
        EXPECT_EQ(inner.Count(LogLevel::Plain), 1);
        inner.Clear();
        EXPECT_EQ(inner.Count(LogLevel::Error), 0);
    }
    Log::Error("after the inner capture");
    // Three messages from the inner block and one after it. Clearing the inner capture left the
    // outer one alone.
    EXPECT_EQ(outer.Entries().size(), 4U);
    EXPECT_EQ(outer.Count(LogLevel::Error), 2);
}

TEST(LogTest, StderrCanBeTurnedOff) {
    // The test ends by switching stderr on, which restores the earlier state only if it was on at
    // the start.
    ASSERT_TRUE(Log::StderrEnabled());
    testing::internal::CaptureStderr();
    Log::Warning("first");
    Log::Info("second");
    Log::SetStderrEnabled(false);
    Log::Error("hidden");
    Log::SetStderrEnabled(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: first\nsecond\n");
}

TEST(LogTest, SinksRemovedDuringLoggingAreNotCalled) {
    const bool stderrWas = Log::StderrEnabled();
    Log::SetStderrEnabled(false);
    std::vector<std::string> calls;
    std::uint64_t second = 0;
    std::uint64_t added = 0;
    // Both ids are captured by reference because they are filled in later. On "a" this sink
    // removes the second before its turn and adds a third, which has to wait for the next message.
    // On "b" it runs again, followed by the added one.
    const std::uint64_t first = Log::AddSink([&](LogLevel, std::string_view text) {
        calls.push_back("first " + std::string(text));
        Log::RemoveSink(second);
        // Without this check every message would add one more sink.
        if (added == 0) {
            added = Log::AddSink(
                [&](LogLevel, std::string_view t) { calls.push_back("added " + std::string(t)); });
        }
    });
    second = Log::AddSink(
        [&](LogLevel, std::string_view text) { calls.push_back("second " + std::string(text)); });
    Log::Info("a");
    Log::Info("b");
    Log::RemoveSink(first);
    Log::RemoveSink(added);
    Log::RemoveSink(added); // removing twice is harmless
    Log::Info("c");
    Log::SetStderrEnabled(stderrWas);
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b", "added b"}));
}

TEST(LogTest, FileSinkAppendsTimestampedLines) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "zoo_log_test.log";
    // The log is opened for appending, so lines left by an earlier run would break the comparison.
    std::filesystem::remove(path);
    engine::SettableClock clock(engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc));
    // The clock is a local object, so it must be taken out again with SetCurrent(nullptr) before
    // the test returns.
    engine::Clock::SetCurrent(&clock);
    const bool stderrWas = Log::StderrEnabled();
    Log::SetStderrEnabled(false);

    Log::OpenFile(path);
    // The line break is written as a backslash and an n, which keeps each entry on one line of the
    // file.
    Log::Warning("two\nlines");
    // Moves the time on by 1.250 seconds; both later entries carry that stamp.
    clock.Advance(engine::TimeSpan(0, 0, 0, 1, 250));
    Log::Info("later");
    Log::OpenFile(path); // reopening appends
    Log::Error("again");
    Log::CloseFile();
    Log::Info("not written");

    Log::SetStderrEnabled(stderrWas);
    engine::Clock::SetCurrent(nullptr);
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{
                                   "2026-12-20T10:00:00.000Z Warning two\\nlines",
                                   "2026-12-20T10:00:01.250Z Info later",
                                   "2026-12-20T10:00:01.250Z Error again",
                               }));
    std::filesystem::remove(path);

    const std::filesystem::path unreachable = path.parent_path() / "no_such_folder" / "game.log";
    try {
        Log::OpenFile(unreachable);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(unreachable.string()), std::string::npos) << e.what();
    }

    // A link planted in place of the log is not followed: the file it leads to stays as it was.
    const std::filesystem::path target = path.parent_path() / "not-the-log.txt";
    std::ofstream(target) << "kept\n";
    // A link can be created only where nothing exists, which is why the log was removed above.
    std::filesystem::create_symlink(target, path);
    try {
        Log::OpenFile(path);
        // ADD_FAILURE lets the test go on, so the link and its target are still deleted at the
        // end.
        ADD_FAILURE() << "the link was followed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadLines(target), std::vector<std::string>{"kept"});
    std::filesystem::remove(path);
    std::filesystem::remove(target);
}

} // namespace
