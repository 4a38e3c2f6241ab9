#include "state/SaveFile.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveFileError.h"
#include "state/sGameData.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zoo {

namespace {

// Saves that could not be opened at start, with the reason: writing over them would lose the
// progress they hold. Load sets and clears the entry of its path.
std::map<std::filesystem::path, std::string>& HeldSaves() {
    // Paths are compared as written, not by the file they lead to: "save.dat" and "./save.dat" are
    // two entries, so Save must be given the same spelling as Load.
    static std::map<std::filesystem::path, std::string> held;
    return held;
}

// The message of the failure since the last save that worked: the game tries again on a timer, and a
// disk that stays full is logged once, not at every try. Only the change is logged as recovery.
std::string lastFailure;

// Used both to name kept files and to find them again; with a different value, files kept earlier
// would no longer be listed.
const std::string UnreadableSuffix = ".unreadable-";

struct ReadFailure {
    engine::FileReadError::Cause cause;
    int error;
    std::string message;
};

// The file-level cause inside a load failure, if the file could not be read at all.
std::optional<ReadFailure> FindReadFailure(const std::exception& failure) {
    // Read wraps its failures in a SaveFileError, so the file error is usually one level down; the
    // search follows the nested exceptions until it finds one or the chain ends.
    if (const auto* read = dynamic_cast<const engine::FileReadError*>(&failure)) {
        return ReadFailure{read->GetCause(), read->Error(), read->what()};
    }
    try {
        std::rethrow_if_nested(failure);
    } catch (const std::exception& inner) {
        return FindReadFailure(inner);
    }
    return std::nullopt;
}

// Why the save cannot be opened, in the player's words, or nullopt when it is damage. A read that
// fails (a failing disk) says nothing about the bytes: they may read whole on the next launch.
std::optional<std::string> OpenProblem(const ReadFailure& failure, const std::filesystem::path& path) {
    using Cause = engine::FileReadError::Cause;
    switch (failure.cause) {
    case Cause::CannotOpen:
    case Cause::CannotRead:
        return SaveFile::ReasonInWords(failure.error);
    case Cause::NotRegular:
        return "it is " + engine::FileKindName(path) + ", not a file";
    case Cause::TooLarge:
        break;
    }
    return std::nullopt;
}

void Report(SaveOutcome::Result result, std::string reason, std::string detail) {
    SaveOutcome outcome;
    outcome.result = result;
    outcome.reason = std::move(reason);
    outcome.detail = std::move(detail);
    SaveFile::OnSaveOutcome.Raise(outcome);
}

void Hold(const std::filesystem::path& path, const std::string& reason) {
    // Entered before the event is raised, so a handler that tries to save to this path is already
    // refused.
    HeldSaves()[path] = reason;
    engine::Log::Error("the saved game \"" + path.string() + "\" cannot be opened (" + reason +
                       "); it is left as it is and nothing is saved over it in this run");
    Report(SaveOutcome::Result::Held, reason, "the saved game \"" + path.string() + "\" cannot be opened");
}

// Fixed width and zero padding make text order equal time order: 5 March 2024, 07:08:09 gives
// "20240305T070809Z". The stamp has no hyphen, which KeptUnreadable relies on to find the number
// after it. No conversion is made, so the Z holds for a UTC time.
std::string TimeStamp(engine::DateTime at) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", at.Year(), at.Month(), at.Day(), at.Hour(),
                  at.Minute(), at.Second());
    return text;
}

// Moves the file to `kept` unless that name exists; link() refuses an existing name where rename()
// would replace it.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& kept,
                          std::error_code& error) {
    // False means the name is taken and another is worth trying; true ends the search, with
    // `error` telling whether the move failed. Between link and unlink the file has both names, so
    // an interruption there does not lose it.
    if (::link(from.c_str(), kept.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Folders that do not support hard links: the name was free a moment ago.
    if (std::filesystem::exists(kept)) {
        return false;
    }
    // A failure here still returns true, because the name was free and a different one would not
    // help.
    std::filesystem::rename(from, kept, error);
    return true;
}

} // namespace

// Load can raise this too, through Hold, so a handler must be attached before loading to hear of a
// held save.
engine::Event<const SaveOutcome&> SaveFile::OnSaveOutcome;

SaveFile::Memory SaveFile::Remembered() {
    return {HeldSaves(), lastFailure};
}

void SaveFile::Restore(Memory memory) {
    HeldSaves() = std::move(memory.held);
    lastFailure = std::move(memory.lastFailure);
}

std::string SaveFile::ReasonInWords(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
    case ENOTDIR:
        return "its folder is missing";
    case EIO:
        return "the disk reported an error";
    case ELOOP:
        return "it is a loop of symbolic links";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    default:
        break;
    }
    // The other reasons begin in lower case to fit inside a sentence, so the system's text is
    // adapted. The cast is needed because tolower is undefined for negative char values.
    std::string text = std::strerror(error);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

bool SaveFile::Save(const std::filesystem::path& path, const GameData& data) {
    const auto held = HeldSaves().find(path);
    if (held != HeldSaves().end()) {
        Report(SaveOutcome::Result::Held, held->second,
               "not saved: the saved game \"" + path.string() + "\" could not be opened at start");
        return false;
    }
    const std::vector<std::uint8_t> bytes = EncodeSave(sGameData(data));
    try {
        engine::WriteFileAtomically(path, bytes);
    } catch (const engine::FileWriteError& failure) {
        if (failure.what() != lastFailure) {
            lastFailure = failure.what();
            engine::Log::Error(lastFailure + "; the game keeps its state and tries again");
        }
        Report(SaveOutcome::Result::Failed, ReasonInWords(failure.Error()), failure.what());
        return false;
    }
    if (!lastFailure.empty()) {
        lastFailure.clear();
        engine::Log::Info("saving \"" + path.string() + "\" works again");
    }
    Report(SaveOutcome::Result::Saved, "", "");
    return true;
}

// Has three results: null when there is no file, a loaded game, or a SaveFileError with the cause
// nested inside.
std::unique_ptr<GameData> SaveFile::Read(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    // False alone does not prove that the file is missing: a folder that may not be searched also
    // gives false, but with an error. Taking that for "no save" would let a new game be saved over
    // the old one.
    if (!exists && !error) {
        return nullptr;
    }
    try {
        if (error) {
            // Thrown inside the try block so that it is wrapped like the other failures and
            // FindReadFailure can recover its cause.
            throw engine::FileReadError("cannot look for \"" + path.string() + "\": " + error.message(),
                                        engine::FileReadError::Cause::CannotOpen, error.value());
        }
        const std::string bytes = engine::ReadWholeFile(path, MaxBytes);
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
    std::unique_ptr<GameData> data = LoadOrStartNew(path);
    data->SetSavePath(path);
    return data;
}

std::unique_ptr<GameData> SaveFile::LoadOrStartNew(const std::filesystem::path& path) {
    // A new attempt starts without the earlier hold, so saving works again once the file can be
    // opened.
    HeldSaves().erase(path);
    // A save cut short by a crash leaves its temporary file; the save itself is whole either way.
    engine::RemoveInterruptedWrites(path);
    std::error_code error;
    const auto link = std::filesystem::symlink_status(path, error);
    // symlink_status looks at the link itself and exists at its target. Without this check Read
    // would report no file, and the new game could be saved to this path.
    if (!error && std::filesystem::is_symlink(link) && !std::filesystem::exists(path, error) && !error) {
        // The link may lead to a drive that is not there now: the save is elsewhere, not gone.
        Hold(path, "it is a link to a file that is not there");
        return std::make_unique<GameData>();
    }
    try {
        if (std::unique_ptr<GameData> data = Read(path)) {
            return data;
        }
        return std::make_unique<GameData>();
    } catch (const std::exception& failure) {
        const std::optional<ReadFailure> readFailure = FindReadFailure(failure);
        if (readFailure) {
            // Such a file may be perfectly good, for example when permission is denied, so it is
            // held where it is and not moved aside as damaged.
            if (const std::optional<std::string> problem = OpenProblem(*readFailure, path)) {
                engine::Log::Error(readFailure->message);
                Hold(path, *problem);
                return std::make_unique<GameData>();
            }
        }
        for (const std::string& message : ErrorMessages(failure)) {
            engine::Log::Error(message);
        }
    }
    // Kept aside before the new game's first save can replace it.
    const engine::DateTime now = engine::Clock::Now();
    // Tries the plain stamp first and then numbered names: attempt 1 adds "-2", attempt 999 adds
    // "-1000".
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::filesystem::path kept = UnreadablePath(path, now);
        if (attempt > 0) {
            kept += "-" + std::to_string(attempt + 1);
        }
        // A successful link() leaves `error` alone, so a value left by the checks above would be
        // taken for a failed move.
        error.clear();
        if (!MoveWithoutReplacing(path, kept, error)) {
            continue;
        }
        if (error) {
            break;
        }
        engine::Log::Warning("kept the unreadable save as \"" + kept.string() + "\"; starting a new game");
        return std::make_unique<GameData>();
    }
    // Not kept: saving over it would lose it.
    Hold(path, "it is damaged and could not be kept aside" + (error ? " (" + error.message() + ")" : ""));
    return std::make_unique<GameData>();
}

std::filesystem::path SaveFile::UnreadablePath(const std::filesystem::path& path, engine::DateTime at) {
    std::filesystem::path kept = path;
    // Appends to the file name itself, so "save.dat" becomes
    // "save.dat.unreadable-20240305T070809Z" in the same folder.
    kept += UnreadableSuffix + TimeStamp(at);
    return kept;
}

std::vector<std::filesystem::path> SaveFile::KeptUnreadable(const std::filesystem::path& path) {
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // named explicitly.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = path.filename().string() + UnreadableSuffix;
    std::vector<std::filesystem::path> kept;
    std::error_code error;
    // If the folder cannot be opened, the iterator equals the end and the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            kept.push_back(entry.path());
        }
    }
    // By time stamp, then by the number a taken name got ("-2" before "-10").
    const auto key = [&](const std::filesystem::path& file) {
        const std::string rest = file.filename().string().substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // The number is compared as an integer because "-10" sorts before "-2" as text. A name
        // without one counts as 1 and so comes ahead of "-2" with the same stamp.
        const int number = dash == std::string::npos ? 1 : std::atoi(rest.c_str() + dash + 1);
        return std::make_pair(rest.substr(0, dash), number);
    };
    std::sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return kept;
}

} // namespace zoo
