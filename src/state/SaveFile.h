#pragma once

#include <filesystem>
#include <memory>

namespace zoo {

class GameData;

// The one save file. Saving writes a snapshot of the whole state; loading builds a new game with the
// initial layout and restores the snapshot into it, so the layout always comes from the code.
class SaveFile {
public:
    SaveFile() = delete;

    // Writes a temporary file in the same folder, flushes it, renames it over path and flushes the
    // folder, so a crash or a full disk leaves the previous save loadable. Throws engine::FileWriteError
    // (the old file intact) and ends the operation that saved.
    static void Save(const std::filesystem::path& path, const GameData& data);

    // The game as the player left it; a new game when there is no file (nothing logged). An unreadable
    // file never fails the start: its messages are logged as errors, outermost first, and the file is
    // kept beside the save as "<name>.unreadable" (replacing an older one) so the progress can still be
    // recovered, then a new game starts.
    static std::unique_ptr<GameData> Load(const std::filesystem::path& path);

    // Loads without logging or moving anything: nullptr when there is no file, a SaveFileError with the
    // causes nested inside it when the file cannot be loaded (ErrorMessages unwraps them). For tools
    // that check a file.
    static std::unique_ptr<GameData> Read(const std::filesystem::path& path);

    // Where Load keeps an unreadable file.
    static std::filesystem::path UnreadablePath(const std::filesystem::path& path);
};

} // namespace zoo
