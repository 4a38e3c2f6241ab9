#pragma once

#include <filesystem>

namespace engine {

// The user's pictures folder by the XDG rules: $XDG_PICTURES_DIR when it is an absolute path, else
// the XDG_PICTURES_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), with $HOME
// expanded, else ~/Pictures. Throws std::runtime_error when none of them gives an absolute path.
std::filesystem::path PicturesFolder();
// The same from given values (nullptr: not set).
std::filesystem::path PicturesFolder(const char* xdgPicturesDir, const char* xdgConfigHome, const char* home);

} // namespace engine
