/*
 * Copies the process-wide settings on construction and puts them back on destruction, from the
 * file-written listener first to the clock last.
 */
#include "session/ProcessState.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "platform/AnalyticsService.h"

#include <stdexcept>
#include <string>

namespace zoo {

ProcessState::ProcessState()
    : clock(engine::Clock::Installed()), logFile(engine::Log::FilePath()),
      logToStderr(engine::Log::StderrEnabled()), analyticsFolder(platform::AnalyticsService::DataFolder()),
      analyticsRunning(platform::AnalyticsService::IsInitialized()), saveFile(SaveFile::Remembered()),
      fileWritten(engine::CurrentFileWrittenListener()) {}

ProcessState::~ProcessState() {
    engine::SetFileWrittenListener(fileWritten);
    SaveFile::Restore(std::move(saveFile));
    // Only stops analytics that was not running at the start; it never starts it again.
    if (!analyticsRunning) {
        platform::AnalyticsService::Shutdown();
    }
    platform::AnalyticsService::SetDataFolder(analyticsFolder);
    engine::Log::CloseFile();
    if (!logFile.empty()) {
        // An exception leaving a destructor would end the process, so a log file that cannot be
        // reopened becomes a warning.
        try {
            engine::Log::OpenFile(logFile);
        } catch (const std::runtime_error& refused) {
            engine::Log::Warning(std::string(refused.what()) + "; the log file stays closed");
        }
    }
    engine::Log::SetStderrEnabled(logToStderr);
    engine::Clock::SetCurrent(clock);
}

} // namespace zoo
