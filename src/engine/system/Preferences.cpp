/*
 * Keeps string preferences in memory and mirrors them to a JSON file. The constructor picks the
 * file to read and loads it; after that each change marks the store dirty and calls Save, which
 * does nothing while the store is not dirty. Two more pieces of state steer Save: held blocks
 * writing altogether, and movingFrom names an older file to remove once the new one is written.
 */
#include "engine/system/Preferences.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <stdexcept>
#include <system_error>

namespace engine {

Preferences::Preferences(std::filesystem::path file, std::filesystem::path olderFile)
    : file(std::move(file)) {
    // The older file is used only when the new one is known to be absent: an error from exists
    // leaves movingFrom empty, so a folder that cannot be examined is not taken for a missing
    // file. The member is spelled this->file because the parameter of that name has already been
    // moved from.
    std::error_code error;
    if (!olderFile.empty() && olderFile != this->file && !std::filesystem::exists(this->file, error) &&
        !error && std::filesystem::exists(olderFile, error)) {
        movingFrom = std::move(olderFile);
    }
    Load();
}

void Preferences::Load() {
    // A write cut short by a crash leaves its temporary file; the file itself is whole either way.
    RemoveInterruptedWrites(file);
    const std::filesystem::path source = movingFrom.empty() ? file : movingFrom;
    std::error_code error;
    // An error here is not taken as absence either; the read below then decides what happens.
    if (!std::filesystem::exists(source, error) && !error) {
        return;
    }
    // Preferences read from the older place are written to the new one by the first save.
    dirty = !movingFrom.empty();
    std::string text;
    try {
        text = ReadWholeFile(source, MaxBytes);
    } catch (const FileReadError& e) {
        if (e.GetCause() == FileReadError::Cause::CannotOpen ||
            e.GetCause() == FileReadError::Cause::NotRegular) {
            // Not damage: replacing it would lose what it holds.
            Log::Error(std::string("The preferences cannot be read (") + e.what() +
                       "); the file is left as it is and changes hold for this run only");
            // From here on a change still sets dirty, but Save stops at held before it touches the
            // disk.
            held = true;
            movingFrom.clear();
            dirty = false;
            return;
        }
        text.clear();
        Log::Warning("The preferences file \"" + source.string() + "\" is damaged (" + e.what() +
                     "); the file is replaced");
        // Save returns early unless dirty is set, so the flag has to come first.
        dirty = true;
        Save();
        return;
    }
    std::string problem;
    try {
        const Json document = Json::Parse(text);
        if (!document.IsObject()) {
            problem = std::string("expected an object of strings, found ") +
                      std::string(Json::KindName(document.GetType()));
        } else {
            for (const auto& [key, value] : document.AsObject()) {
                if (value.IsString()) {
                    values.emplace(key, value.AsString());
                } else {
                    // Only the entry at fault is dropped; the loop goes on, so one warning lists
                    // each of them.
                    problem += (problem.empty() ? "" : "; ") + std::string("the value of \"") + key +
                               "\" is " + std::string(Json::KindName(value.GetType())) + ", not a string";
                }
            }
        }
    } catch (const std::exception& e) {
        // Text that does not parse ends up here with values still empty, so the file is replaced
        // by an empty object.
        problem = e.what();
    }
    if (problem.empty()) {
        return;
    }
    Log::Warning("The preferences file \"" + source.string() + "\" is damaged (" + problem +
                 "); entries kept: " + std::to_string(values.size()) + "; the file is replaced");
    dirty = true;
    Save();
}

bool Preferences::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values.find(key);
    return found != values.end() ? found->second : std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    // Both checks run before anything is changed, so a throw leaves the store and the file as they
    // were.
    if (!engine::Utf8::IsValid(key)) {
        throw std::invalid_argument("Preferences: a key is not valid UTF-8");
    }
    if (!engine::Utf8::IsValid(value)) {
        throw std::invalid_argument("Preferences: the value of \"" + std::string(key) +
                                    "\" is not valid UTF-8");
    }
    const auto found = values.find(key);
    if (found != values.end() && found->second == value) {
        return;
    }
    if (found != values.end()) {
        found->second = std::string(value);
    } else {
        values.emplace(std::string(key), std::string(value));
    }
    dirty = true;
    Save();
}

void Preferences::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return;
    }
    values.erase(found);
    dirty = true;
    Save();
}

bool Preferences::Save() {
    if (!dirty) {
        return true;
    }
    if (held) {
        return false;
    }
    Json::Object members;
    members.reserve(values.size());
    // The map is sorted, so members are written in key order whatever order they were set in.
    for (const auto& [key, value] : values) {
        members.emplace_back(key, Json(value));
    }
    const Json document(std::move(members));
    try {
        // SetString already refuses text that is not UTF-8; refusing it here too means that a stored
        // value never changes silently.
        WriteFileAtomically(file, document.Dump(JsonFormat::Pretty, InvalidUtf8::Refuse) + "\n");
    } catch (const std::exception& e) {
        Log::Error(std::string("Preferences not saved: ") + e.what());
        return false;
    }
    dirty = false;
    // The older file goes only after the new one is written: a crash in between leaves both, and
    // the constructor then prefers the new one. For the same reason a failed removal can be
    // ignored.
    if (!movingFrom.empty()) {
        std::error_code error;
        std::filesystem::remove(movingFrom, error);
        Log::Info("The preferences moved from \"" + movingFrom.string() + "\" to \"" + file.string() + "\"");
        movingFrom.clear();
    }
    return true;
}

} // namespace engine
