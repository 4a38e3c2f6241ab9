/*
 * Hands each log message to stderr, when that is enabled, and then to a list of sinks in the order
 * they were added. The log file is itself one of those sinks: opening it installs a lambda that
 * owns the descriptor, turns messages into timestamped lines and rotates the file as it fills. The
 * static methods share one state object. Sinks are held by shared pointer, so a message being
 * delivered keeps its sinks alive while the list changes.
 */
#include "engine/base/Log.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Clock.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

struct SinkSlot {
    std::uint64_t Id = 0;
    Log::Sink Call;
    bool Removed = false;
};

// Owned by the lambda that OpenFile installs, so the descriptor closes when the last reference to
// that sink goes. Copying is deleted because two copies would close the same descriptor.
struct FileSink {
    std::filesystem::path Path;
    int Fd = -1;
    bool ReportedFailure = false;
    FileSink() = default;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
};

struct LogState {
    std::vector<std::shared_ptr<SinkSlot>> sinks;
    std::uint64_t nextId = 1;
    bool stderrEnabled = true;
    // Zero means no log file: ids start at 1, so RemoveSink finds nothing for it.
    std::uint64_t fileSinkId = 0;
    std::filesystem::path filePath;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    case LogLevel::Plain:
        break;
    }
    return "Info";
}

void WriteToStderr(LogLevel level, std::string_view text) {
    // Plain messages go out bare here, while the log file labels them Info.
    std::string line = level == LogLevel::Plain ? "" : std::string(LevelName(level)) + ": ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The log stays open between lines, so a rotation reopens it under its name.
void RotateWhenFull(FileSink& file, std::size_t incoming) {
    struct stat info {};
    if (file.Fd >= 0 && ::fstat(file.Fd, &info) == 0 &&
        static_cast<std::uintmax_t>(info.st_size) + incoming <= AppendedFileLimit) {
        return;
    }
    if (file.Fd >= 0) {
        bool rotated = false;
        try {
            rotated = RotateAppendedFile(file.Path, incoming);
        } catch (const FileWriteError&) {
            // A log that cannot rotate keeps its lines in the open file rather than losing them.
        }
        if (!rotated) {
            return;
        }
        ::close(file.Fd);
        // Cleared before reopening: if OpenForAppend throws, the next message tries the open again
        // and the destructor does not close the old number twice.
        file.Fd = -1;
    }
    file.Fd = OpenForAppend(file.Path);
}

void WriteToFile(FileSink& file, LogLevel level, std::string_view text) {
    std::string line = Clock::Now().ToIsoString();
    line.push_back(' ');
    line += LevelName(level);
    line.push_back(' ');
    // One message must stay one line, so a line feed becomes a backslash and an n, and a carriage
    // return is dropped.
    for (const char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    line.push_back('\n');
    try {
        RotateWhenFull(file, line.size());
        AppendWhole(file.Fd, file.Path, line);
        // A success rearms the report, so the next run of failures is announced once too.
        file.ReportedFailure = false;
    } catch (const FileWriteError& e) {
        // The log cannot log its own failure; say so once on stderr rather than on every line.
        if (!file.ReportedFailure) {
            file.ReportedFailure = true;
            const std::string note = std::string("Error: writing the log file failed: ") + e.what() + "\n";
            std::fwrite(note.data(), 1, note.size(), stderr);
        }
    }
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    if (state.stderrEnabled) {
        WriteToStderr(level, text);
    }
    // A snapshot, so a sink that adds or removes sinks does not disturb this walk.
    const std::vector<std::shared_ptr<SinkSlot>> snapshot = state.sinks;
    for (const std::shared_ptr<SinkSlot>& slot : snapshot) {
        // Matters when an earlier sink in this walk removed a later one, which the snapshot still
        // holds.
        if (!slot->Removed) {
            slot->Call(level, text);
        }
    }
}

void Log::SetStderrEnabled(bool enabled) {
    State().stderrEnabled = enabled;
}

bool Log::StderrEnabled() {
    return State().stderrEnabled;
}

void Log::OpenFile(const std::filesystem::path& path) {
    auto file = std::make_shared<FileSink>();
    file->Path = path;
    try {
        // The new file is opened before the old one is closed, so a failure here leaves the
        // current log running.
        file->Fd = OpenForAppend(path);
    } catch (const FileWriteError& e) {
        throw std::runtime_error(std::string("Log::OpenFile: ") + e.what());
    }
    CloseFile();
    State().fileSinkId =
        AddSink([file](LogLevel level, std::string_view text) { WriteToFile(*file, level, text); });
    State().filePath = path;
}

void Log::CloseFile() {
    LogState& state = State();
    RemoveSink(state.fileSinkId);
    state.fileSinkId = 0;
    state.filePath.clear();
}

std::filesystem::path Log::FilePath() {
    return State().filePath;
}

std::uint64_t Log::AddSink(Sink sink) {
    LogState& state = State();
    auto slot = std::make_shared<SinkSlot>();
    slot->Id = state.nextId++;
    slot->Call = std::move(sink);
    state.sinks.push_back(std::move(slot));
    return state.sinks.back()->Id;
}

void Log::RemoveSink(std::uint64_t id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        // A walk in Write may still hold this slot, so it is marked as well as erased.
        if ((*it)->Id == id) {
            (*it)->Removed = true;
            sinks.erase(it);
            return;
        }
    }
}

} // namespace engine
