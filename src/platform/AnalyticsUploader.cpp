/*
 * Moves batches from the outbox to the endpoint on a worker thread. Run decides when to send,
 * SendOne makes one attempt and reports its outcome, and Run turns that outcome into a retry time
 * or a cleared flush request. The mutex guards the flags and the queued notes, and Run releases it
 * around each attempt. Notes wait in memory until DeliverLog writes them, which happens on
 * appends, on flushes and at destruction.
 */
#include "platform/AnalyticsUploader.h"

#include "engine/base/Log.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AnalyticsService.h"
#include "platform/CurlTransport.h"

#include <algorithm>

namespace platform {

namespace {

// Notes past this wait for DeliverLog no more: a main thread that never calls it costs no memory.
constexpr std::size_t MaxNotes = 64;

// Works out the first seq from the count, relying on a batch without gaps: LastSeq 60 with 50
// lines gives 11 to 60.
std::string SeqRange(const AnalyticsBatch& batch) {
    const std::uint64_t first = batch.LastSeq + 1 - static_cast<std::uint64_t>(batch.Count);
    return "seq " + std::to_string(first) + " to " + std::to_string(batch.LastSeq);
}

} // namespace

AnalyticsUploader::AnalyticsUploader(std::shared_ptr<AnalyticsOutbox> box, std::string address,
                                     std::unique_ptr<AnalyticsTransport> sender, UploadPolicy rules)
    : outbox(std::move(box)), endpoint(std::move(address)), transport(std::move(sender)), policy(rules),
      jitter(std::random_device{}()) {
    outbox->SetAppendListener([this] {
        if (outbox->Waiting() >= static_cast<std::uint64_t>(policy.BatchEvents)) {
            wake.notify_all();
        }
        DeliverLog();
    });
    worker = std::thread([this] { Run(); });
    AnalyticsService::SetUploadHooks({[this] { Wake(); }, [this] { Flush(); }});
}

AnalyticsUploader::~AnalyticsUploader() {
    // Removed first, so that an append can no longer call into an object being destroyed.
    outbox->SetAppendListener(nullptr);
    {
        std::unique_lock<std::mutex> hold(lock);
        stopping = true;
        wake.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + policy.FinalGrace;
        // The wait releases the lock, which the worker needs to finish. On a timeout, cancel ends
        // the final loop and tells a request in flight to give up.
        if (!wake.wait_until(hold, deadline, [this] { return finished; })) {
            cancel = true;
        }
    }
    worker.join();
    // Empty hooks switch the outbox's uploads off, and the final tries in Run continue only while
    // they are on, so this has to follow the join.
    AnalyticsService::SetUploadHooks({});
    DeliverLog();
}

void AnalyticsUploader::Flush() {
    {
        const std::lock_guard<std::mutex> hold(lock);
        flushRequested = true;
    }
    wake.notify_all();
    DeliverLog();
}

void AnalyticsUploader::Wake() {
    wake.notify_all();
}

void AnalyticsUploader::DeliverLog() {
    std::vector<std::pair<engine::LogLevel, std::string>> taken;
    {
        const std::lock_guard<std::mutex> hold(lock);
        // Swapped out under the lock and written after it, so slow logging does not hold up the
        // worker.
        taken.swap(notes);
    }
    for (const auto& [level, text] : taken) {
        engine::Log::Write(level, text);
    }
}

void AnalyticsUploader::Note(engine::LogLevel level, std::string text) {
    // The mutex is not recursive, so callers must not hold it. Once the queue is full, new notes
    // are discarded and the older ones stay.
    const std::lock_guard<std::mutex> hold(lock);
    if (notes.size() < MaxNotes) {
        notes.emplace_back(level, std::move(text));
    }
}

std::chrono::steady_clock::duration AnalyticsUploader::RetryDelay(int failures) {
    auto delay = policy.FirstRetry;
    // With the default policy, 1 failure gives 1000 ms, 3 give 4000, and 10 reach 512000, cut to
    // 300000; the draw then falls between half of that and all of it. Stopping at the limit also
    // keeps a long streak from overflowing.
    for (int i = 1; i < failures && delay < policy.LongestRetry; ++i) {
        delay *= 2;
    }
    delay = std::min(delay, policy.LongestRetry);
    std::uniform_int_distribution<long long> draw(delay.count() / 2, delay.count());
    return std::chrono::milliseconds(draw(jitter));
}

void AnalyticsUploader::Run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> hold(lock);
    Clock::time_point lastSent = Clock::now();
    Clock::time_point retryAt{};
    int failures = 0;
    while (!stopping) {
        const Clock::time_point now = Clock::now();
        const std::uint64_t waiting = outbox->IsUploading() ? outbox->Waiting() : 0;
        const bool wanted =
            waiting > 0 && (flushRequested || waiting >= static_cast<std::uint64_t>(policy.BatchEvents) ||
                            now - lastSent >= policy.Interval);
        if (!wanted || now < retryAt) {
            const Clock::time_point next =
                waiting > 0 ? std::max(retryAt, lastSent + policy.Interval) : now + policy.Interval;
            // The deadline lies at least 1 ms ahead, so the loop cannot spin on a time already
            // past. An early wake only checks the conditions again.
            wake.wait_until(hold, std::max(next, now + std::chrono::milliseconds(1)));
            continue;
        }
        // Released because SendOne takes this mutex through Note, and Flush and DeliverLog would
        // otherwise block for the whole request.
        hold.unlock();
        const Outcome outcome = SendOne(policy.RequestTimeout);
        hold.lock();
        lastSent = Clock::now();
        if (outcome == Outcome::Failed) {
            ++failures;
            retryAt = lastSent + RetryDelay(failures);
            flushRequested = false;
        } else {
            failures = 0;
            retryAt = {};
            // A flush lasts until nothing waits: 120 lines go as 50, 50 and 20 with the default
            // policy. A failure ends it after one try.
            if (outcome == Outcome::Nothing || outbox->Waiting() == 0) {
                flushRequested = false;
            }
        }
    }
    // The last tries ignore a pending retry and come quickly: the next launch is the next chance.
    hold.unlock();
    const Clock::time_point giveUp = Clock::now() + policy.FinalGrace;
    auto pause = std::chrono::milliseconds(50);
    while (!cancel && outbox->IsUploading() && outbox->Waiting() > 0 && Clock::now() < giveUp) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
        const Outcome outcome = SendOne(std::max(left, std::chrono::milliseconds(1)));
        if (outcome == Outcome::Nothing) {
            break;
        }
        if (outcome == Outcome::Failed) {
            // The pause grows from 50 to 100 to 200 ms and so on, but is cut to the time left.
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, giveUp - Clock::now()));
            pause *= 2;
        }
    }
    hold.lock();
    // Set under the lock, so the destructor cannot miss it between testing finished and going to
    // sleep.
    finished = true;
    wake.notify_all();
}

AnalyticsUploader::Outcome AnalyticsUploader::SendOne(std::chrono::milliseconds timeout) {
    const AnalyticsBatch batch = outbox->NextBatch(policy.BatchEvents);
    if (batch.Count == 0) {
        return Outcome::Nothing;
    }
    std::string body;
    try {
        body = GzipCompress(batch.Lines);
    } catch (const std::exception& e) {
        Note(engine::LogLevel::Error, std::string("Analytics: ") + e.what());
        return Outcome::Failed;
    }
    const HttpAnswer answer = transport->Post(endpoint, body, timeout, cancel);
    const long status = answer.Status;
    // Besides the server's own errors, 1xx and 3xx answers count as a retry, since neither says
    // that the batch was taken.
    const bool retry = status == 0 || status == 408 || status == 429 || status >= 500 || status < 200 ||
                       (status >= 300 && status < 400);
    if (retry) {
        if (!failingStreak) {
            failingStreak = true;
            const std::string why =
                status == 0 ? answer.Error : "HTTP " + std::to_string(status) + " from the server";
            Note(engine::LogLevel::Warning, "Analytics: uploading to " + endpoint + " failed (" + why +
                                                "); the events wait in the outbox and are sent again later");
        }
        return Outcome::Failed;
    }
    // Reached for refused batches as well as accepted ones: moving the mark is what takes a
    // refused batch out of the queue, where it would otherwise block the lines behind it.
    std::string problem = outbox->Acknowledge(batch.LastSeq);
    if (!problem.empty()) {
        Note(engine::LogLevel::Warning,
             "Analytics: " + problem + "; the batch may be sent again next launch");
    }
    if (failingStreak) {
        failingStreak = false;
        Note(engine::LogLevel::Plain, "Analytics: uploading to " + endpoint + " works again");
    }
    if (status >= 400) {
        Note(engine::LogLevel::Warning, "Analytics: the server refused " + std::to_string(batch.Count) +
                                            " events (" + SeqRange(batch) + ") with HTTP " +
                                            std::to_string(status) + "; they are dropped, not sent again");
        return Outcome::Dropped;
    }
    return Outcome::Sent;
}

} // namespace platform
