/*
 * Registers a sink on construction that copies each message into a list, answers searches over
 * that list, and unregisters on destruction.
 */
#include "engine/base/LogCapture.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture() {
    // The sink holds a raw this, so the object must stay in place; the deleted copy operations
    // ensure that.
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        entries.push_back(LogEntry{level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& entry) {
        return entry.Level == level && entry.Text.find(text) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const LogEntry& entry) { return entry.Level == level; }));
}

} // namespace engine
