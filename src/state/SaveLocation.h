#pragma once

#include <filesystem>

namespace zoo {

// Where the game state's own saves go. The path is the controller's Game.SafeFilePath (flow/), which
// sets it here at start, so the model saves to the same file without including the controller.
class SaveLocation {
public:
    SaveLocation() = delete;

    static void SetSafeFilePath(std::filesystem::path path);
    // Throws std::logic_error while no path is set: saving to a guessed place could lose the player's
    // progress.
    static const std::filesystem::path& SafeFilePath();
};

} // namespace zoo
