#pragma once

#include "platform/AnalyticsEvent.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class AnalyticsOutbox;
class AnalyticsSink;

// The analytics service the game reports to. Events are stamped with the engine clock's UTC time and
// handed to every sink: the outbox in the data folder once SetDataFolder named one, and any
// sink a test added. Like a real SDK it drops events sent before Initialize (logging the first one, so
// a wrong start order shows up in the developer log).
class AnalyticsService {
public:
    static void Initialize();
    static bool IsInitialized();
    // Ends the session: later events are dropped until the next Initialize. Sinks stay installed.
    static void Shutdown();

    // An id of one or two colon-separated parts, e.g. "IslandFinished:Island_1". An empty id is dropped
    // with a warning.
    static void AddDesignEvent(std::string_view id);
    static void AddDesignEvent(std::string_view id, float value);
    static void AddErrorEvent(AnalyticsSeverity severity, std::string_view message);

    // From now on events are also appended to analytics.jsonl in this folder, with their envelope
    // (see AnalyticsOutbox); an empty path stops that.
    static void SetDataFolder(const std::filesystem::path& folder);
    // The folder SetDataFolder named last, empty when none.
    static std::filesystem::path DataFolder();
    // The data folder's outbox, for the uploader; nullptr without a data folder.
    static std::shared_ptr<AnalyticsOutbox> Outbox();

    // The preferences that say whether the player lets events leave the device ("true"; anything else
    // or unset: no) and where they go.
    static constexpr std::string_view ConsentPreference = "analyticsConsent";
    static constexpr std::string_view EndpointPreference = "analyticsEndpoint";

    // Whoever uploads the outbox: woken when consent changes, and told to send at once on a pause.
    // Uploads are on only while hooks are set and the player consents. Empty hooks: no uploader.
    struct UploadHooks {
        std::function<void()> Wake;
        std::function<void()> Flush;
    };
    static void SetUploadHooks(UploadHooks hooks);
    static void SetConsent(bool consent);
    static bool HasConsent();
    // The game pauses or the page hides: what waits is sent now.
    static void FlushUploads();

    // The caller keeps the sink alive until RemoveSink; sinks are called in the order they were added.
    static void AddSink(AnalyticsSink& sink);
    static void RemoveSink(AnalyticsSink& sink);

private:
    static void Send(AnalyticsEvent event);
};

} // namespace platform
