#pragma once

#include "platform/AnalyticsSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Records every event the analytics service delivers while it is alive, for tests.
class MemoryAnalyticsSink final : public AnalyticsSink {
public:
    MemoryAnalyticsSink();
    ~MemoryAnalyticsSink() override;
    MemoryAnalyticsSink(const MemoryAnalyticsSink&) = delete;
    MemoryAnalyticsSink& operator=(const MemoryAnalyticsSink&) = delete;

    void Record(const AnalyticsEvent& event) override { events.push_back(event); }

    const std::vector<AnalyticsEvent>& Events() const { return events; }
    // The ids of the design events, in the order they were sent.
    std::vector<std::string> DesignIds() const;
    int Count(std::string_view designId) const;
    void Clear() { events.clear(); }

private:
    std::vector<AnalyticsEvent> events;
};

} // namespace platform
