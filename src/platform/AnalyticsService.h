#pragma once

#include "platform/AnalyticsEvent.h"

#include <filesystem>
#include <string_view>

namespace platform {

class AnalyticsSink;

// The analytics service the game reports to. Events are stamped with the engine clock's UTC time and
// handed to every sink: the JSON Lines file in the data folder once SetDataFolder named one, and any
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

    // From now on events are also appended to analytics.jsonl in this folder; an empty path stops that.
    static void SetDataFolder(const std::filesystem::path& folder);
    // The folder SetDataFolder named last, empty when none.
    static std::filesystem::path DataFolder();

    // The caller keeps the sink alive until RemoveSink; sinks are called in the order they were added.
    static void AddSink(AnalyticsSink& sink);
    static void RemoveSink(AnalyticsSink& sink);

private:
    static void Send(AnalyticsEvent event);
};

} // namespace platform
