#include "platform/AnalyticsService.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "platform/AnalyticsSink.h"
#include "platform/JsonLinesAnalyticsSink.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

struct ServiceState {
    bool initialized = false;
    bool reportedEarlyEvent = false;
    std::unique_ptr<JsonLinesAnalyticsSink> fileSink;
    std::filesystem::path folder;
    std::vector<AnalyticsSink*> sinks;
};

ServiceState& State() {
    static ServiceState state;
    return state;
}

} // namespace

void AnalyticsService::Initialize() {
    ServiceState& state = State();
    if (state.initialized) {
        return;
    }
    state.initialized = true;
    state.reportedEarlyEvent = false;
    engine::Log::Info("Analytics initialised");
}

bool AnalyticsService::IsInitialized() {
    return State().initialized;
}

void AnalyticsService::Shutdown() {
    State().initialized = false;
}

void AnalyticsService::AddDesignEvent(std::string_view id) {
    AnalyticsEvent event;
    event.Kind = AnalyticsEventKind::Design;
    event.Id = std::string(id);
    Send(std::move(event));
}

void AnalyticsService::AddDesignEvent(std::string_view id, float value) {
    AnalyticsEvent event;
    event.Kind = AnalyticsEventKind::Design;
    event.Id = std::string(id);
    event.Value = value;
    Send(std::move(event));
}

void AnalyticsService::AddErrorEvent(AnalyticsSeverity severity, std::string_view message) {
    AnalyticsEvent event;
    event.Kind = AnalyticsEventKind::Error;
    event.Severity = severity;
    event.Message = std::string(message);
    Send(std::move(event));
}

void AnalyticsService::SetDataFolder(const std::filesystem::path& folder) {
    ServiceState& state = State();
    if (folder.empty()) {
        state.fileSink.reset();
    } else {
        state.fileSink = std::make_unique<JsonLinesAnalyticsSink>(folder / "analytics.jsonl");
    }
    state.folder = folder;
}

std::filesystem::path AnalyticsService::DataFolder() {
    return State().folder;
}

void AnalyticsService::AddSink(AnalyticsSink& sink) {
    auto& sinks = State().sinks;
    if (std::find(sinks.begin(), sinks.end(), &sink) == sinks.end()) {
        sinks.push_back(&sink);
    }
}

void AnalyticsService::RemoveSink(AnalyticsSink& sink) {
    std::erase(State().sinks, &sink);
}

void AnalyticsService::Send(AnalyticsEvent event) {
    ServiceState& state = State();
    const std::string_view what = event.Kind == AnalyticsEventKind::Design ? event.Id : event.Message;
    if (!state.initialized) {
        if (!state.reportedEarlyEvent) {
            state.reportedEarlyEvent = true;
            engine::Log::Warning(
                "Analytics: \"" + std::string(what) +
                "\" was sent before Initialize and is dropped, as are later ones until then");
        }
        return;
    }
    if (event.Kind == AnalyticsEventKind::Design && event.Id.empty()) {
        engine::Log::Warning("Analytics: a design event without an id is dropped");
        return;
    }
    event.Utc = engine::Clock::Now();
    if (state.fileSink) {
        state.fileSink->Record(event);
    }
    // Walks a copy so a sink may remove sinks while recording; a removed one is not called again.
    const std::vector<AnalyticsSink*> sinks = state.sinks;
    for (AnalyticsSink* sink : sinks) {
        if (std::find(state.sinks.begin(), state.sinks.end(), sink) != state.sinks.end()) {
            sink->Record(event);
        }
    }
}

} // namespace platform
