#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Thrown when a file cannot be written; the message names the file and the failed step.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The steps of an atomic write, in order; a test seam can make any of them fail.
enum class FileStep { Open, Write, Flush, Rename, FlushFolder };

// Writes a whole file so that a crash or a full disk at any moment leaves either the old or the
// new content: a temporary file in the same folder is written, flushed to disk and renamed over
// the target, then the folder itself is flushed. Throws FileWriteError; the old file stays intact.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Removes the temporary files that writes of `path` interrupted by a crash or a kill left behind.
// Returns how many were removed. Call it only while nothing else writes that file.
int RemoveInterruptedWrites(const std::filesystem::path& path);

// Reads a whole file; throws std::runtime_error naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Makes the folder (and its parents) exist, private to the user (0700) when it is created.
void EnsurePrivateFolder(const std::filesystem::path& folder);

// Test seam: called before each step; throwing from it (or returning an errno value other than 0)
// makes that step fail as the system call would. Reset with nullptr.
using FileFaultHook = int (*)(FileStep step);
void SetFileFaultHook(FileFaultHook hook);

} // namespace engine
