#pragma once

#include "engine/base/AtomicFile.h"
#include "state/SaveFile.h"

#include <filesystem>

namespace engine {
class Clock;
}

namespace zoo {

// What a session changes for the whole process (the current clock, the log file and whether the log
// goes to stderr, the analytics folder and whether analytics runs, the save file's held saves and last
// failure, the file-written listener), as it was before, put back when this ends, so one session
// leaves nothing behind for the next.
class ProcessState {
public:
    ProcessState();
    ~ProcessState();
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

private:
    engine::Clock* clock;
    std::filesystem::path logFile;
    bool logToStderr;
    std::filesystem::path analyticsFolder;
    bool analyticsRunning;
    SaveFile::Memory saveFile;
    engine::FileWrittenListener fileWritten;
};

} // namespace zoo
