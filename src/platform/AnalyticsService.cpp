/*
 * Receives the game's events and passes each accepted one to the outbox and then to the sinks. Its
 * state is a single object shared by the static methods, with no lock, so calls have to come from
 * one thread. Uploading depends on the outbox, the hooks and the consent, which can be set in any
 * order; setting one of them runs ApplyUploading, which brings the outbox's flag up to date and
 * wakes the uploader.
 */
#include "platform/AnalyticsService.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/system/Application.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AnalyticsSink.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

struct ServiceState {
    bool initialized = false;
    bool reportedEarlyEvent = false;
    std::shared_ptr<AnalyticsOutbox> outbox;
    std::filesystem::path folder;
    std::vector<AnalyticsSink*> sinks;
    AnalyticsService::UploadHooks uploads;
    bool consent = false;
};

// Built on first use, so a call made while other static objects are still being constructed finds
// it ready.
ServiceState& State() {
    static ServiceState state;
    return state;
}

// The flag is set before the wake, so an uploader that wakes already reads the new value. Wake
// also runs when consent is withdrawn.
void ApplyUploading(ServiceState& state) {
    if (state.outbox) {
        state.outbox->SetUploading(state.consent && state.uploads.Wake);
    }
    if (state.uploads.Wake) {
        state.uploads.Wake();
    }
}

} // namespace

void AnalyticsService::Initialize() {
    ServiceState& state = State();
    if (state.initialized) {
        return;
    }
    state.initialized = true;
    // Cleared so that the first event after a later Shutdown is logged once again.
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
    state.folder = folder;
    if (folder.empty()) {
        // Lets go of this reference only; an uploader that still holds the outbox keeps it alive.
        state.outbox.reset();
        return;
    }
    AnalyticsOutbox::Identity identity;
    const bool hasApplication = engine::Application::HasCurrent();
    identity.AppVersion =
        hasApplication ? engine::Application::Current().Version() : engine::Application::BuildVersion();
    const bool development = hasApplication ? engine::Application::Current().IsDevelopmentBuild()
                                            : engine::Application::BuildIsDevelopment();
    identity.Build = development ? "development" : "release";
    identity.Platform = BuildPlatformName();
    state.outbox = std::make_shared<AnalyticsOutbox>(folder, std::move(identity));
    // A new outbox starts with uploads off, so the consent and hooks set earlier are applied to it
    // here.
    ApplyUploading(state);
}

std::shared_ptr<AnalyticsOutbox> AnalyticsService::Outbox() {
    return State().outbox;
}

void AnalyticsService::SetUploadHooks(UploadHooks hooks) {
    ServiceState& state = State();
    state.uploads = std::move(hooks);
    ApplyUploading(state);
}

void AnalyticsService::SetConsent(bool consent) {
    ServiceState& state = State();
    state.consent = consent;
    ApplyUploading(state);
}

bool AnalyticsService::HasConsent() {
    return State().consent;
}

void AnalyticsService::FlushUploads() {
    // Calling an empty std::function throws, so without an uploader this does nothing.
    if (const auto& flush = State().uploads.Flush) {
        flush();
    }
}

std::filesystem::path AnalyticsService::DataFolder() {
    return State().folder;
}

void AnalyticsService::AddSink(AnalyticsSink& sink) {
    auto& sinks = State().sinks;
    // A sink listed twice would record each event twice.
    if (std::find(sinks.begin(), sinks.end(), &sink) == sinks.end()) {
        sinks.push_back(&sink);
    }
}

void AnalyticsService::RemoveSink(AnalyticsSink& sink) {
    std::erase(State().sinks, &sink);
}

void AnalyticsService::Send(AnalyticsEvent event) {
    ServiceState& state = State();
    // A view into event's own strings, valid because event lives until the end of the call.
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
    // The outbox comes first, so the append has been tried before a sink's code runs.
    if (state.outbox) {
        state.outbox->Append(event);
    }
    // Walks a copy so a sink may remove sinks while recording; a removed one is not called again.
    const std::vector<AnalyticsSink*> sinks = state.sinks;
    // A sink added during this walk is not in the copy and gets its first event with the next
    // Send.
    for (AnalyticsSink* sink : sinks) {
        if (std::find(state.sinks.begin(), state.sinks.end(), sink) != state.sinks.end()) {
            sink->Record(event);
        }
    }
}

} // namespace platform
