#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Event.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zoo {

class GameData;

// What became of a save, for the player's notice.
struct SaveOutcome {
    enum class Result {
        // The file now holds the state.
        Saved,
        // Writing failed; the old file is intact and the next save tries again.
        Failed,
        // The save on disk could not be opened at start: nothing is written over it in this run.
        Held,
    };
    Result result = Result::Saved;
    // Why, in the player's words ("the disk is full"); empty when saved.
    std::string reason;
    // The full message, naming the file and the failed step, as logged.
    std::string detail;
};

// The one save file. Saving writes a snapshot of the whole state; loading builds a new game with the
// initial layout and restores the snapshot into it, so the layout always comes from the code.
class SaveFile {
public:
    SaveFile() = delete;

    // Raised after every save and once at load when the save is held, so the player can be told.
    static engine::Event<const SaveOutcome&> OnSaveOutcome;

    // Writes a temporary file in the same folder, flushes it, renames it over path and flushes the
    // folder, so a crash or a full disk leaves the previous save loadable. A failed write does not end
    // the operation that saved: it is logged as an error and reported through OnSaveOutcome, the state
    // in memory stays, and the next save tries again. Returns whether the file was written.
    static bool Save(const std::filesystem::path& path, const GameData& data);

    // The game as the player left it; a new game when there is no file (nothing logged). An unreadable
    // file never fails the start: its messages are logged as errors, outermost first, and the file is
    // kept beside the save under a name of its own (UnreadablePath) so the progress can still be
    // recovered, then a new game starts. A save that cannot be opened or read (permissions, a disk
    // error, not a regular file) is not damage: it stays where it is, the game plays a new game in
    // memory, and every save of this run to that path is held (reported, nothing written). The game
    // saves itself to `path`.
    static std::unique_ptr<GameData> Load(const std::filesystem::path& path);

    // Loads without logging or moving anything: nullptr when there is no file, a SaveFileError with the
    // causes nested inside it when the file cannot be loaded (ErrorMessages unwraps them). For tools
    // that check a file.
    static std::unique_ptr<GameData> Read(const std::filesystem::path& path);

    // Where Load keeps an unreadable file found at `at`: "<name>.unreadable-<UTC time>", with a number
    // added when that name is taken, so an earlier kept file is never replaced.
    static std::filesystem::path UnreadablePath(const std::filesystem::path& path, engine::DateTime at);
    // Every unreadable file kept beside the save, oldest first.
    static std::vector<std::filesystem::path> KeptUnreadable(const std::filesystem::path& path);

    // A save file is never larger than this; anything bigger is refused before it is read.
    static constexpr std::size_t MaxBytes = 16U << 20U;

    // The reason for a failed file operation's errno, in the player's words.
    static std::string ReasonInWords(int error);

    // What carries over from one call to the next: the saves held since their Load, and the write
    // failure last logged. A run that must leave the process as it found it takes it and puts it back.
    struct Memory {
        std::map<std::filesystem::path, std::string> held;
        std::string lastFailure;
    };
    static Memory Remembered();
    static void Restore(Memory memory);

private:
    static std::unique_ptr<GameData> LoadOrStartNew(const std::filesystem::path& path);
};

} // namespace zoo
