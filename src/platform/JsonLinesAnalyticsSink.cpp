#include "platform/JsonLinesAnalyticsSink.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"

#include <cmath>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The shortest text that reads back as the same float; JSON has no NaN or infinity, so those are null.
void AppendJsonNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += engine::ShortestText(value);
}

} // namespace

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path path) : path(std::move(path)) {}

// Strings are quoted with bytes that are not UTF-8 replaced: an event with a bad byte is still worth
// recording, and the line stays valid JSON.
std::string JsonLinesAnalyticsSink::ToJsonLine(const AnalyticsEvent& event) {
    std::string line = "{\"utc\":";
    engine::Json::AppendQuoted(line, event.Utc.ToIsoString());
    if (event.Kind == AnalyticsEventKind::Design) {
        line += ",\"kind\":\"design\",\"id\":";
        engine::Json::AppendQuoted(line, event.Id);
        if (event.Value) {
            line += ",\"value\":";
            AppendJsonNumber(line, *event.Value);
        }
    } else {
        line += ",\"kind\":\"error\",\"severity\":";
        engine::Json::AppendQuoted(line, AnalyticsSeverityName(event.Severity));
        line += ",\"message\":";
        engine::Json::AppendQuoted(line, event.Message);
    }
    line.push_back('}');
    return line;
}

void JsonLinesAnalyticsSink::Record(const AnalyticsEvent& event) {
    const std::string line = ToJsonLine(event) + "\n";
    std::string problem;
    try {
        engine::RotateAppendedFile(path, line.size());
        const int fd = engine::OpenForAppend(path);
        try {
            // One write with O_APPEND lands whole at the end; a part written on a full disk is cut back.
            engine::AppendWhole(fd, path, line);
        } catch (const engine::FileWriteError& e) {
            problem = e.what();
        }
        ::close(fd);
    } catch (const engine::FileWriteError& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        if (!failing) {
            engine::Log::Warning("Analytics: " + problem + "; events are lost until it works again");
        }
        failing = true;
        return;
    }
    if (failing) {
        engine::Log::Info("Analytics: writing \"" + path.string() + "\" works again");
        failing = false;
    }
}

} // namespace platform
