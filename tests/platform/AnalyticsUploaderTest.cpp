/*
 * Runs the uploader over real HTTP against a local receiver that gives a scripted list of answers.
 * A test records events in the outbox, the uploader sends them in batches from its own thread, and
 * the outbox drops what has been acknowledged. Tests therefore wait for the receiver to report
 * progress and destroy the uploader before they read the final state. Consent belongs to the whole
 * process, so the fixture grants it and takes it back.
 */
#include "platform/AnalyticsUploader.h"

#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AnalyticsService.h"
#include "platform/CurlTransport.h"
#include "support/AnalyticsReceiver.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace {

using engine::LogLevel;
using platform::AnalyticsOutbox;
using platform::AnalyticsService;
using platform::AnalyticsUploader;
using Answer = zoo::test::AnalyticsReceiver::Answer;

// Retries come quickly so that the tests do not wait out the game's backoff.
platform::UploadPolicy QuickPolicy() {
    platform::UploadPolicy policy;
    policy.FirstRetry = std::chrono::milliseconds(20);
    policy.LongestRetry = std::chrono::milliseconds(80);
    policy.Interval = std::chrono::milliseconds(50);
    return policy;
}

class AnalyticsUploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnalyticsService::SetConsent(true);
        outbox = std::make_shared<AnalyticsOutbox>(temp.path,
                                                   AnalyticsOutbox::Identity{"1.0.0", "desktop", "release"});
    }
    void TearDown() override { AnalyticsService::SetConsent(false); }

    // Starts an uploader on the fixture's outbox. Consent is read once here for the outbox, so a
    // test that wants it off must withdraw it before calling this.
    std::unique_ptr<AnalyticsUploader> Upload(zoo::test::AnalyticsReceiver& receiver) {
        auto uploader = std::make_unique<AnalyticsUploader>(
            outbox, receiver.Address(), std::make_unique<platform::CurlTransport>(), QuickPolicy());
        // The service turns uploads on for the outbox it holds; this test's outbox is its own.
        outbox->SetUploading(AnalyticsService::HasConsent());
        return uploader;
    }
    // Ids start again at Event0 on each call, so the tests tell events apart by seq.
    void Record(int count) {
        for (int i = 0; i < count; ++i) {
            platform::AnalyticsEvent event;
            event.Id = "Event" + std::to_string(i);
            outbox->Append(event);
        }
    }

    zoo::test::TempFolder temp{"zoo-upload"};
    // Shared with the uploader, and still readable here after the uploader has been destroyed.
    std::shared_ptr<AnalyticsOutbox> outbox;
};

// The set folds lines that arrived more than once. A size of 120 with first 1 and last 120
// therefore proves that no seq is missing.
std::set<std::int64_t> Seqs(const std::vector<std::string>& lines) {
    std::set<std::int64_t> seqs;
    for (const std::string& line : lines) {
        seqs.insert(engine::Json::Parse(line).Get("seq").AsInt());
    }
    return seqs;
}

TEST_F(AnalyticsUploaderTest, FailedBatchesAreSentAgainUntilTheServerTakesThem) {
    zoo::test::AnalyticsReceiver receiver({Answer::ServerError, Answer::Drop, Answer::ServerError});
    engine::LogCapture log;
    auto uploader = Upload(receiver);
    Record(120);
    ASSERT_TRUE(receiver.WaitUntil([](const auto& r) { return r.Lines().size() >= 120; }));
    uploader.reset();

    const std::set<std::int64_t> seqs = Seqs(receiver.Lines());
    EXPECT_EQ(seqs.size(), 120U);
    EXPECT_EQ(*seqs.begin(), 1);
    EXPECT_EQ(*seqs.rbegin(), 120);
    // At least 6, because 120 lines need batches of 50, 50 and 20. A batch may also carry fewer
    // than 50, which takes more requests.
    EXPECT_GE(receiver.Requests(), 6) << "three failures and three batches of at most 50";
    EXPECT_EQ(outbox->UploadedSeq(), 120U);
    EXPECT_EQ(engine::ReadWholeFile(outbox->Path()), "") << "acknowledged lines are trimmed";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning for the streak of failures";
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "works again"));
}

TEST_F(AnalyticsUploaderTest, ABatchTheServerRefusesIsDroppedWithALogLine) {
    zoo::test::AnalyticsReceiver receiver({Answer::Refuse});
    engine::LogCapture log;
    auto uploader = Upload(receiver);
    Record(60);
    // Waits for 10 and not 60, as the 50 refused lines do not appear among the receiver's lines.
    ASSERT_TRUE(receiver.WaitUntil([](const auto& r) { return r.Lines().size() >= 10; }));
    uploader.reset();

    EXPECT_EQ(Seqs(receiver.Lines()), (std::set<std::int64_t>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused 50 events (seq 1 to 50) with HTTP 400"));
}

TEST_F(AnalyticsUploaderTest, WithoutConsentNothingIsSentAndTheLinesStay) {
    AnalyticsService::SetConsent(false);
    zoo::test::AnalyticsReceiver receiver;
    auto uploader = Upload(receiver);
    Record(60);
    uploader->Flush();
    uploader.reset();
    EXPECT_EQ(receiver.Requests(), 0);
    // The limit of 100 is above the 60 recorded, so it can't hide a surplus or a loss.
    EXPECT_EQ(outbox->NextBatch(100).Count, 60);
}

// A server that never answers holds the uploader's thread, never the game's: events are still
// recorded while a request hangs, and the end gives up on it after its grace.
TEST_F(AnalyticsUploaderTest, AServerThatNeverAnswersHoldsNothingButItsRequest) {
    zoo::test::AnalyticsReceiver receiver({Answer::Hang});
    auto uploader = Upload(receiver);
    Record(50);
    // Makes sure the thread is already stuck in the request before more events are recorded.
    ASSERT_TRUE(receiver.WaitUntil([](const auto& r) { return r.Requests() == 1; }));
    Record(500);
    EXPECT_EQ(outbox->LastSeq(), 550U);
    uploader.reset();
    // The hanging request was not acknowledged, so its 50 lines count as pending along with the
    // 500 recorded later.
    EXPECT_EQ(outbox->UploadedSeq(), 0U);
    EXPECT_EQ(outbox->NextBatch(1000).Count, 550);
}

} // namespace
