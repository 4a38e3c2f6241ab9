#include "engine/base/AtomicFile.h"
#include "support/TestScene.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using zoo::test::TestScene;
namespace fs = std::filesystem;

// Whole lines of `line` (which ends in a line break) up to at most `bytes`.
std::string LinesUpTo(const std::string& line, std::uintmax_t bytes) {
    std::string text;
    while (text.size() + line.size() <= bytes) {
        text += line;
    }
    return text;
}

void Plant(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The analytics a line short of the limit, and a developer log from before files were bounded, far
// past it: play moves each aside as its `.1`, whole lines only, and goes on in a new file.
TEST(BoundedFiles, TheAnalyticsAndTheLogRotateAtTheirLimitKeepingWholeLines) {
    TestScene driver(zoo::test::ForScripts());
    const fs::path analytics = driver.DataFolder() / "analytics.jsonl";
    const fs::path log = driver.DataFolder() / "player.log";
    const std::string oldEvent = R"({"utc":"2026-12-19T10:00:00.000Z","kind":"design","id":"Old","value":1})"
                                 "\n";
    const std::string oldAnalytics = LinesUpTo(oldEvent, engine::AppendedFileLimit - 10);
    Plant(analytics, oldAnalytics);
    std::string oldLog;
    for (int i = 0; oldLog.size() < 3 * engine::AppendedFileLimit; ++i) {
        oldLog += "2026-12-19T10:00:00.000Z Info an old line number " + std::to_string(i) + "\n";
    }
    Plant(log, oldLog);

    ASSERT_TRUE(driver.Play("start.script"));

    EXPECT_EQ(engine::ReadWholeFile(analytics.string() + ".1"), oldAnalytics);
    const auto lines = driver.Analytics();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_NE(line.id, "Old");
    }
    EXPECT_LE(fs::file_size(analytics), engine::AppendedFileLimit);

    const std::string olderLog = engine::ReadWholeFile(log.string() + ".1");
    EXPECT_LE(olderLog.size(), engine::AppendedFileLimit);
    EXPECT_GT(olderLog.size(), engine::AppendedFileLimit - 100);
    EXPECT_TRUE(olderLog.starts_with("2026-12-19T10:00:00.000Z Info an old line number "))
        << olderLog.substr(0, 80);
    EXPECT_TRUE(EndsWith(oldLog, olderLog)) << "the newest old lines are kept, in order";
    const std::string newLog = driver.PlayerLog();
    EXPECT_FALSE(newLog.empty());
    EXPECT_EQ(newLog.find("an old line"), std::string::npos);
    EXPECT_EQ(newLog.back(), '\n');
}

} // namespace
