#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class LogLevel : std::uint8_t { Plain, Warning, Error };

// One message as a capture records it.
struct LogEntry {
    LogLevel Level = LogLevel::Plain;
    std::string Text;
};

} // namespace engine
