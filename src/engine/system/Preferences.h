#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// String key-value preferences kept in one JSON object file. Every change is written at once, atomically.
// The file is read leniently: a missing file is an empty store; a malformed one is logged as a warning
// naming the file and the problem, whatever string entries it still holds are kept, and it is replaced.
// A file that cannot be opened (permissions, not a regular file) is logged as an error and never
// replaced: changes then hold for the run only.
class Preferences {
public:
    static constexpr std::string_view FileName = "prefs.json";
    // Far above what the few keys take.
    static constexpr std::size_t MaxBytes = 16U << 20U;

    // `olderFile`: where an earlier version kept the preferences. While `file` does not exist they are
    // read from there, and the first save moves them: written to `file`, then the older one removed.
    explicit Preferences(std::filesystem::path file, std::filesystem::path olderFile = {});

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Keys and values are any valid UTF-8 text (the empty string included); other bytes throw
    // std::invalid_argument (naming the key when the value is at fault). Setting the value a key already has
    // writes nothing. A failed write is logged as an error; the value is kept and written by the next change
    // or Save.
    void SetString(std::string_view key, std::string_view value);
    // Deleting a missing key does nothing.
    void DeleteKey(std::string_view key);
    // Writes the store if the file may differ from it. True when the file holds what the store holds.
    bool Save();
    // False while a change is waiting for a write that failed.
    bool IsSaved() const { return !dirty; }

    const std::filesystem::path& File() const { return file; }
    const std::map<std::string, std::string, std::less<>>& Values() const { return values; }

private:
    void Load();

    std::filesystem::path file;
    // Set while the preferences in memory came from the older file and are not yet in `file`.
    std::filesystem::path movingFrom;
    std::map<std::string, std::string, std::less<>> values;
    bool dirty = false;
    // The file could not be opened at load: it is never written over.
    bool held = false;
};

} // namespace engine
