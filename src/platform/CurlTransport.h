#pragma once

#include "platform/AnalyticsTransport.h"

namespace platform {

// Posts with libcurl: one easy handle a request, no signals (it runs off the main thread), no
// redirects followed, and the cancel flag checked from the progress callback.
class CurlTransport final : public AnalyticsTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpAnswer Post(const std::string& address, const std::string& gzipBody,
                    std::chrono::milliseconds timeout, const std::atomic<bool>& cancel) override;
};

// Compresses text in the gzip format (what Content-Encoding: gzip names).
std::string GzipCompress(const std::string& text);

} // namespace platform
