/*
 * Runs the outbox against real files in a temporary folder. Events go in through Append, and the
 * checks read back the JSON lines and the small mark file beside them, or ask for the next batch.
 * Building another outbox over the same folder stands for a relaunch, so what carries over between
 * two of them has to come from disk. The later tests fill the file until it rotates and compare
 * what happens to the old lines with uploads on and off.
 */
#include "platform/AnalyticsOutbox.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using platform::AnalyticsBatch;
using platform::AnalyticsEvent;
using platform::AnalyticsOutbox;
namespace fs = std::filesystem;

AnalyticsEvent Event(std::string id) {
    AnalyticsEvent event;
    event.Id = std::move(id);
    return event;
}

class AnalyticsOutboxTest : public ::testing::Test {
protected:
    // Builds a new outbox over the fixture's folder on each call. In an assignment such as outbox
    // = Launch(), the new outbox reads the folder before the old one is destroyed.
    std::unique_ptr<AnalyticsOutbox> Launch() const {
        return std::make_unique<AnalyticsOutbox>(temp.path,
                                                 AnalyticsOutbox::Identity{"1.2.3", "desktop", "release"});
    }
    std::string FileText() const { return engine::ReadWholeFile(temp / "analytics.jsonl"); }

    zoo::test::TempFolder temp{"zoo-outbox"};
};

// Each launch is a new session of the same install, and its seq goes on from the last line written.
TEST_F(AnalyticsOutboxTest, RelaunchesKeepTheInstallAndContinueTheSeq) {
    std::string firstSession;
    {
        auto outbox = Launch();
        EXPECT_FALSE(fs::exists(temp / "analytics-outbox.json")) << "nothing is written before an event";
        outbox->Append(Event("A"));
        outbox->Append(Event("B"));
        // Copied out because the first outbox is gone by the time the ids are compared.
        firstSession = outbox->SessionId();
    }
    auto outbox = Launch();
    outbox->Append(Event("C"));

    const std::vector<engine::Json> lines = engine::Json::ParseLines(FileText());
    ASSERT_EQ(lines.size(), 3U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The seq starts at 1 and ignores the relaunch: A and B take 1 and 2, and C, written by
        // the second outbox, takes 3.
        EXPECT_EQ(lines[i].Get("seq").AsInt(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(lines[i].Get("install_id").AsString(), outbox->InstallId());
        EXPECT_EQ(lines[i].Get("app_version").AsString(), "1.2.3");
    }
    EXPECT_EQ(lines[1].Get("session_id").AsString(), firstSession);
    EXPECT_EQ(lines[2].Get("session_id").AsString(), outbox->SessionId());
    EXPECT_NE(firstSession, outbox->SessionId());
    const engine::Json mark = engine::Json::Parse(engine::ReadWholeFile(temp / "analytics-outbox.json"));
    EXPECT_EQ(mark.Get("install_id").AsString(), outbox->InstallId());
}

// A mark lost or damaged costs neither the install id nor a seq: both come back from the lines.
TEST_F(AnalyticsOutboxTest, ALostMarkIsRecoveredFromTheLines) {
    std::string install;
    {
        auto outbox = Launch();
        outbox->Append(Event("A"));
        install = outbox->InstallId();
    }
    // Leaves an object that is opened but not closed. The temporary stream closes at the end of
    // this statement, so the damage is on disk before the next launch reads it.
    std::ofstream(temp / "analytics-outbox.json", std::ios::trunc) << "{\"install_id\":";
    // Has to exist before the launch, since the warning is checked before anything more is
    // appended.
    engine::LogCapture log;
    auto outbox = Launch();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "analytics-outbox.json"));
    outbox->Append(Event("B"));
    EXPECT_EQ(outbox->InstallId(), install);
    // The one surviving line has seq 1, so B must get 2 and not start again at 1.
    EXPECT_EQ(engine::Json::ParseLines(FileText()).back().Get("seq").AsInt(), 2);
}

// Five events take seq 1 to 5. A first batch of 3 covers 1 to 3, and the second, though it may
// hold 50, gets just 4 and 5.
TEST_F(AnalyticsOutboxTest, BatchesStartAfterTheAcknowledgedLineAndTrimWhatIsUploaded) {
    auto outbox = Launch();
    outbox->SetUploading(true);
    for (int i = 0; i < 5; ++i) {
        outbox->Append(Event("E" + std::to_string(i)));
    }
    AnalyticsBatch batch = outbox->NextBatch(3);
    EXPECT_EQ(batch.Count, 3);
    EXPECT_EQ(batch.LastSeq, 3U);
    EXPECT_EQ(engine::Json::ParseLines(batch.Lines).front().Get("id").AsString(), "E0");

    EXPECT_EQ(outbox->Acknowledge(batch.LastSeq), "");
    EXPECT_EQ(engine::Json::ParseLines(FileText()).size(), 5U) << "lines not yet uploaded keep the file";
    batch = outbox->NextBatch(50);
    EXPECT_EQ(batch.Count, 2);
    EXPECT_EQ(engine::Json::ParseLines(batch.Lines).front().Get("seq").AsInt(), 4);
    // Seq 5 is the last line written, so nothing is pending any more and the file is emptied.
    outbox->Acknowledge(batch.LastSeq);
    EXPECT_EQ(FileText(), "");
    EXPECT_EQ(outbox->NextBatch(50).Count, 0);

    // The mark keeps the seq that the trimmed lines took.
    outbox = Launch();
    outbox->Append(Event("F"));
    // The file was empty at this launch, so 6 can't have come from its lines.
    EXPECT_EQ(engine::Json::ParseLines(FileText()).front().Get("seq").AsInt(), 6);
    EXPECT_EQ(outbox->NextBatch(50).Count, 1);
}

// Lines of a few KiB each make the limits quick to reach.
AnalyticsEvent Bulky(int n) {
    AnalyticsEvent event;
    event.Kind = platform::AnalyticsEventKind::Error;
    event.Message = std::string(4000, 'x') + std::to_string(n);
    return event;
}

// Appends from event n on until the file moves aside; returns the next n.
int AppendUntilRotated(AnalyticsOutbox& outbox, int n) {
    // Starting at 0 means the first append can't look like a rotation.
    std::uintmax_t size = 0;
    for (;;) {
        outbox.Append(Bulky(n++));
        const std::uintmax_t now = fs::file_size(outbox.Path());
        // A file that shrank was replaced during this append, and the event just appended is
        // already in the new one. If event 10 causes the move, 11 is returned. Seqs run one ahead
        // of n, so the `.1` then ends at seq 10 and the new file begins with seq 11.
        if (now < size) {
            return n;
        }
        size = now;
    }
}

TEST_F(AnalyticsOutboxTest, RotationKeepsLinesNotUploadedUpToTheOutboxLimit) {
    auto outbox = Launch();
    outbox->SetUploading(true);
    engine::LogCapture log;
    const int firstRotation = AppendUntilRotated(*outbox, 0);
    EXPECT_LE(fs::file_size(temp / "analytics.jsonl.1"), engine::AppendedFileLimit);

    // The `.1` waits for the server: the file grows past the usual limit instead of replacing it.
    const int secondRotation = AppendUntilRotated(*outbox, firstRotation);
    // The second move replaces the first `.1`, whose lines were still waiting, which is the single
    // loss the log reports.
    EXPECT_GT(fs::file_size(temp / "analytics.jsonl.1"), 3 * engine::AppendedFileLimit);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "seq 1 to " + std::to_string(firstRotation - 1)))
        << "the oldest lines are the ones dropped";
    const AnalyticsBatch batch = outbox->NextBatch(1);
    // With seq 1 to firstRotation - 1 dropped, the oldest line left is the one that opened the
    // second file.
    EXPECT_EQ(batch.LastSeq, static_cast<std::uint64_t>(firstRotation));
    EXPECT_GT(secondRotation, firstRotation);
}

// SetUploading is not called here, so no line waits for a server: the second rotation comes at the
// usual limit and replaces the `.1` without a warning.
TEST_F(AnalyticsOutboxTest, WithUploadsOffTheFileRotatesAsTheLogDoes) {
    auto outbox = Launch();
    engine::LogCapture log;
    const int firstRotation = AppendUntilRotated(*outbox, 0);
    AppendUntilRotated(*outbox, firstRotation);
    EXPECT_LE(fs::file_size(temp / "analytics.jsonl.1"), engine::AppendedFileLimit);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

} // namespace
