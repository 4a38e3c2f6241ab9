/*
 * Keeps one process-wide path that the setter stores and the getter returns by reference, so a
 * non-empty path must be set before the first read.
 */
#include "state/SaveLocation.h"

#include <stdexcept>
#include <utility>

namespace zoo {

namespace {

std::filesystem::path& Installed() {
    static std::filesystem::path path;
    return path;
}

} // namespace

void SaveLocation::SetSafeFilePath(std::filesystem::path path) {
    Installed() = std::move(path);
}

const std::filesystem::path& SaveLocation::SafeFilePath() {
    if (Installed().empty()) {
        throw std::logic_error("cannot save the game: the controller has not set the save file's path");
    }
    return Installed();
}

} // namespace zoo
