/*
 * Registers itself with the analytics service for its own lifetime and answers queries on the
 * events stored meanwhile.
 */
#include "platform/MemoryAnalyticsSink.h"

#include "platform/AnalyticsService.h"

#include <algorithm>

namespace platform {

MemoryAnalyticsSink::MemoryAnalyticsSink() {
    AnalyticsService::AddSink(*this);
}

// The service was handed a reference to this object, so it has to be taken out before the object
// is gone.
MemoryAnalyticsSink::~MemoryAnalyticsSink() {
    AnalyticsService::RemoveSink(*this);
}

std::vector<std::string> MemoryAnalyticsSink::DesignIds() const {
    std::vector<std::string> ids;
    for (const AnalyticsEvent& event : events) {
        if (event.Kind == AnalyticsEventKind::Design) {
            ids.push_back(event.Id);
        }
    }
    return ids;
}

// Matches the whole id, case included; 0 when none was sent.
int MemoryAnalyticsSink::Count(std::string_view designId) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const AnalyticsEvent& event) {
        return event.Kind == AnalyticsEventKind::Design && event.Id == designId;
    }));
}

} // namespace platform
