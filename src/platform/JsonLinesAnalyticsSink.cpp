#include "platform/JsonLinesAnalyticsSink.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A JSON string literal; bytes that are not UTF-8 become U+FFFD so the line stays valid JSON.
void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = engine::Utf8::SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out.push_back(Hex[c >> 4]);
                out.push_back(Hex[c & 0x0F]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    out.push_back('"');
}

// The shortest text that reads back as the same float; JSON has no NaN or infinity, so those are null.
void AppendJsonNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path path) : path(std::move(path)) {}

std::string JsonLinesAnalyticsSink::ToJsonLine(const AnalyticsEvent& event) {
    std::string line = "{\"utc\":";
    AppendJsonString(line, event.Utc.ToIsoString());
    if (event.Kind == AnalyticsEventKind::Design) {
        line += ",\"kind\":\"design\",\"id\":";
        AppendJsonString(line, event.Id);
        if (event.Value) {
            line += ",\"value\":";
            AppendJsonNumber(line, *event.Value);
        }
    } else {
        line += ",\"kind\":\"error\",\"severity\":";
        AppendJsonString(line, AnalyticsSeverityName(event.Severity));
        line += ",\"message\":";
        AppendJsonString(line, event.Message);
    }
    line.push_back('}');
    return line;
}

void JsonLinesAnalyticsSink::Record(const AnalyticsEvent& event) {
    const std::string line = ToJsonLine(event) + "\n";
    std::string problem;
    try {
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
