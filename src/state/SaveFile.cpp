#include "state/SaveFile.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveFileError.h"
#include "state/sGameData.h"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace zoo {

void SaveFile::Save(const std::filesystem::path& path, const GameData& data) {
    const std::vector<std::uint8_t> bytes = EncodeSave(sGameData(data));
    engine::WriteFileAtomically(path, bytes);
}

std::unique_ptr<GameData> SaveFile::Read(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (!exists && !error) {
        return nullptr;
    }
    try {
        if (error) {
            throw std::system_error(error, "cannot look for the file");
        }
        const std::string bytes = engine::ReadWholeFile(path);
        const sGameData snapshot =
            DecodeSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        auto data = std::make_unique<GameData>();
        data->Load(snapshot);
        return data;
    } catch (const std::exception&) {
        std::throw_with_nested(SaveFileError("cannot load the saved game \"" + path.string() + "\""));
    }
}

std::unique_ptr<GameData> SaveFile::Load(const std::filesystem::path& path) {
    // A save cut short by a crash leaves its temporary file; the save itself is whole either way.
    engine::RemoveInterruptedWrites(path);
    try {
        if (std::unique_ptr<GameData> data = Read(path)) {
            return data;
        }
        return std::make_unique<GameData>();
    } catch (const std::exception& failure) {
        for (const std::string& message : ErrorMessages(failure)) {
            engine::Log::Error(message);
        }
    }
    // Kept aside before the new game's first save can replace it.
    const std::filesystem::path kept = UnreadablePath(path);
    std::error_code error;
    std::filesystem::rename(path, kept, error);
    if (error) {
        engine::Log::Error("could not keep the unreadable save as \"" + kept.string() +
                           "\": " + error.message() + "; the next save replaces it");
    } else {
        engine::Log::Warning("kept the unreadable save as \"" + kept.string() + "\"; starting a new game");
    }
    return std::make_unique<GameData>();
}

std::filesystem::path SaveFile::UnreadablePath(const std::filesystem::path& path) {
    std::filesystem::path kept = path;
    kept += ".unreadable";
    return kept;
}

} // namespace zoo
