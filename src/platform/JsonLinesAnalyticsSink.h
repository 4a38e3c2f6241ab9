#pragma once

#include "platform/AnalyticsSink.h"

#include <filesystem>
#include <string>

namespace platform {

// Appends one JSON object a line to a file:
//   {"utc":"2026-12-20T10:00:00.000Z","kind":"design","id":"AddedBoxes","value":5}
//   {"utc":"...","kind":"error","severity":"warning","message":"..."}
// The file is opened, appended to with a single write and closed for every event, so lines from a crash
// are whole or missing and nothing stays open between events; a part written on a full disk is cut
// back. Past engine::AppendedFileLimit the file is rotated to `analytics.jsonl.1`, between lines.
// Only a regular file is appended to, never through a symbolic link. A file that cannot be
// written costs the event and one warning in the developer log until writing works again.
class JsonLinesAnalyticsSink final : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::filesystem::path path);

    void Record(const AnalyticsEvent& event) override;

    const std::filesystem::path& Path() const { return path; }

    // The line for one event, without its line break.
    static std::string ToJsonLine(const AnalyticsEvent& event);

private:
    std::filesystem::path path;
    bool failing = false;
};

} // namespace platform
