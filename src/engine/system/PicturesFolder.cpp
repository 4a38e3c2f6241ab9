/*
 * Finds the pictures folder by trying three sources in order: an environment value, the
 * user-dirs.dirs file, and a default under the home folder. A source that is missing or gives no
 * absolute path hands over to the next, and only the last failure throws. The overload without
 * parameters just feeds the environment into the other one.
 */
#include "engine/system/PicturesFolder.h"

#include "engine/base/AtomicFile.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Null, empty and relative paths all count as not absolute, so getenv results can be passed in
// unchecked.
bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

// The value of a line `XDG_PICTURES_DIR="$HOME/Pictures"`: quoted, backslashes escaping the next
// character, and either absolute or starting with $HOME. Anything else is no folder.
std::optional<std::filesystem::path> PicturesLineValue(const std::string& line, const char* home) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
        return std::nullopt;
    }
    std::string raw = line.substr(start + key.size());
    // Trailing blanks and the carriage return of a CRLF line must go first, or the closing quote
    // would not be the last character.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
        raw.pop_back();
    }
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            ++i;
        }
        value += raw[i];
    }
    constexpr std::string_view homeVariable = "$HOME";
    // The next character must end the name: with home "/home/u", "$HOME/Pics" gives
    // "/home/u/Pics", while "$HOMEX/Pics" falls through and is refused as not absolute.
    if (value.starts_with(homeVariable) &&
        (value.size() == homeVariable.size() || value[homeVariable.size()] == '/')) {
        if (!IsAbsolute(home)) {
            return std::nullopt;
        }
        return std::filesystem::path(std::string(home) + value.substr(homeVariable.size()));
    }
    if (!IsAbsolute(value.c_str())) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> FromUserDirs(const char* xdgConfigHome, const char* home) {
    std::filesystem::path config;
    if (IsAbsolute(xdgConfigHome)) {
        config = xdgConfigHome;
    } else if (IsAbsolute(home)) {
        config = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    std::string text;
    try {
        text = ReadWholeFile(config / "user-dirs.dirs", 1U << 16U);
    } catch (const FileReadError&) {
        // No such file, or one that cannot be read: the default holds.
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::optional<std::filesystem::path> found;
    for (std::string line; std::getline(lines, line);) {
        // As when the file is sourced by a shell, the last line that sets it counts.
        if (auto value = PicturesLineValue(line, home)) {
            // A later line whose value is refused does not clear a good one found earlier.
            found = std::move(value);
        }
    }
    return found;
}

} // namespace

std::filesystem::path PicturesFolder() {
    return PicturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"),
                          std::getenv("HOME"));
}

std::filesystem::path PicturesFolder(const char* xdgPicturesDir, const char* xdgConfigHome,
                                     const char* home) {
    // lexically_normal tidies "." and ".." in the text alone; the disk is not asked, so the
    // returned folder may not exist.
    if (IsAbsolute(xdgPicturesDir)) {
        return std::filesystem::path(xdgPicturesDir).lexically_normal();
    }
    if (auto listed = FromUserDirs(xdgConfigHome, home)) {
        return listed->lexically_normal();
    }
    if (IsAbsolute(home)) {
        return (std::filesystem::path(home) / "Pictures").lexically_normal();
    }
    throw std::runtime_error(
        "no pictures folder: neither XDG_PICTURES_DIR nor HOME is set to an absolute path");
}

} // namespace engine
