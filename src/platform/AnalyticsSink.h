#pragma once

#include "platform/AnalyticsEvent.h"

namespace platform {

// Where the analytics service delivers events. Sinks must not throw: a lost event must never end a
// game operation.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Record(const AnalyticsEvent& event) = 0;

protected:
    AnalyticsSink() = default;
    AnalyticsSink(const AnalyticsSink&) = default;
    AnalyticsSink& operator=(const AnalyticsSink&) = default;
};

} // namespace platform
