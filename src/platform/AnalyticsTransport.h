#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace platform {

// What the server said to one batch: an HTTP status, or 0 with the reason when no answer came (no
// connection, a dropped one, a timeout).
struct HttpAnswer {
    long Status = 0;
    std::string Error;
};

// Sends one gzip-compressed batch of newline-delimited JSON; called on the uploader's thread only.
class AnalyticsTransport {
public:
    virtual ~AnalyticsTransport() = default;
    // Gives up once `cancel` is set or the timeout has passed.
    virtual HttpAnswer Post(const std::string& address, const std::string& gzipBody,
                            std::chrono::milliseconds timeout, const std::atomic<bool>& cancel) = 0;

protected:
    AnalyticsTransport() = default;
    AnalyticsTransport(const AnalyticsTransport&) = default;
    AnalyticsTransport& operator=(const AnalyticsTransport&) = default;
};

} // namespace platform
