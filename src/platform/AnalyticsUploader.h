#pragma once

#include "engine/base/LogEntry.h"
#include "platform/AnalyticsTransport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

class AnalyticsOutbox;

struct UploadPolicy {
    int BatchEvents = 50;
    // A batch goes once this many events wait, or once the oldest has waited this long.
    std::chrono::milliseconds Interval{30000};
    // Retries wait twice as long after each failure, from FirstRetry up to LongestRetry, each wait
    // drawn between half and all of that so that many players do not retry in step.
    std::chrono::milliseconds FirstRetry{1000};
    std::chrono::milliseconds LongestRetry{300000};
    std::chrono::milliseconds RequestTimeout{30000};
    // At exit, how long the waiting lines get for their last tries before the game ends anyway.
    std::chrono::milliseconds FinalGrace{2000};
};

// Sends the outbox's lines to the endpoint from a thread of its own, so a slow, failing or unreachable
// server never holds up a frame; it keeps no lines in memory but the batch in flight. Only while the
// outbox says uploads are on (consent). A 2xx answer acknowledges the batch; 408, 429, 5xx and no
// answer retry it later; any other 4xx drops it with a log line, as retrying could never land it.
// Its log lines are handed to the developer log on the main thread (DeliverLog).
class AnalyticsUploader {
public:
    AnalyticsUploader(std::shared_ptr<AnalyticsOutbox> outbox, std::string endpoint,
                      std::unique_ptr<AnalyticsTransport> transport, UploadPolicy policy = {});
    // Gives the waiting lines their last tries within FinalGrace, then stops; what is left waits for
    // the next launch.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // Sends what waits now, unless a retry is pending (pause, a hidden page).
    void Flush();
    // Consent came or went: wake to look again.
    void Wake();
    // Main thread: writes the log lines the thread left.
    void DeliverLog();

private:
    enum class Outcome { Nothing, Sent, Dropped, Failed };

    void Run();
    Outcome SendOne(std::chrono::milliseconds timeout);
    std::chrono::steady_clock::duration RetryDelay(int failures);
    void Note(engine::LogLevel level, std::string text);

    std::shared_ptr<AnalyticsOutbox> outbox;
    std::string endpoint;
    std::unique_ptr<AnalyticsTransport> transport;
    UploadPolicy policy;
    std::minstd_rand jitter;

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    bool flushRequested = false;
    bool failingStreak = false;
    std::atomic<bool> cancel{false};
    std::vector<std::pair<engine::LogLevel, std::string>> notes;
    std::thread worker;
};

} // namespace platform
