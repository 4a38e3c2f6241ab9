#pragma once

#include "engine/base/LogCapture.h"
#include "engine/base/LogEntry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {

// Developer log lines (they never reach the player). Every message goes to every sink: stderr (on by
// default), the log file once opened, and whatever AddSink installed, such as a LogCapture.
class Log {
public:
    using Sink = std::function<void(LogLevel level, std::string_view text)>;

    static void Info(std::string_view text) { Write(LogLevel::Plain, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    // Sinks are called in the order they were added; a sink added or removed by a sink takes effect from
    // the next message, and a removed sink is not called again.
    static void Write(LogLevel level, std::string_view text);

    static void SetStderrEnabled(bool enabled);
    static bool StderrEnabled();

    // Appends "<UTC time from the Clock> <level> <text>" lines to the file, flushed one by one, line breaks
    // inside a message written as \n. Past AppendedFileLimit the file becomes `<path>.1` and a new one
    // starts, between lines. Replaces a file opened before; throws std::runtime_error naming
    // the path when it cannot be opened for appending.
    static void OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    // The file OpenFile opened, empty while none is.
    static std::filesystem::path FilePath();

    // Returns an id for RemoveSink; ids are never reused.
    static std::uint64_t AddSink(Sink sink);
    // Unknown ids are ignored, so removing twice is harmless.
    static void RemoveSink(std::uint64_t id);
};

} // namespace engine
