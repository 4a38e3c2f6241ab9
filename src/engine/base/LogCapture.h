#pragma once

#include "engine/base/LogEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// Records every log message while it is alive, for tests that check what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    // True when an entry of that level has text as a part of its text.
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries.clear(); }

private:
    std::uint64_t sinkId = 0;
    std::vector<LogEntry> entries;
};

} // namespace engine
