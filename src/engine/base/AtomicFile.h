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
    FileWriteError(const std::string& message, int error = 0) : std::runtime_error(message), error(error) {}
    // The errno of the failed step (0 when none applies), for telling the player why in words.
    int Error() const { return error; }

private:
    int error;
};

// Thrown when a file cannot be read; the message names the file and what is wrong with it.
class FileReadError : public std::runtime_error {
public:
    enum class Cause {
        // The file could not be opened (its errno says why: permissions, a loop of links...).
        CannotOpen,
        // A FIFO, a directory, a device or a socket: reading it could block or never end.
        NotRegular,
        // Larger than the limit the caller gave.
        TooLarge,
        // Opened, but reading failed.
        CannotRead,
    };
    FileReadError(const std::string& message, Cause cause, int error)
        : std::runtime_error(message), cause(cause), error(error) {}
    Cause GetCause() const { return cause; }
    int Error() const { return error; }

private:
    Cause cause;
    int error;
};

// The steps of an atomic write, in order, and the one write of an append; a test seam can make any
// of them fail.
enum class FileStep { Open, Write, Flush, Rename, FlushFolder, Append };

// Who may read a file written whole: the game's data is the user's alone (0600); what the player
// keeps for themselves, a screenshot, gets a file's ordinary mode (0666 less the umask).
enum class FileAccess { Private, Ordinary };

// Writes a whole file so that a crash or a full disk at any moment leaves either the old or the
// new content: a temporary file in the same folder is written, flushed to disk and renamed over
// the target, then the folder itself is flushed. Throws FileWriteError; the old file stays intact.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         FileAccess access = FileAccess::Private);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Removes the temporary files that writes of `path` interrupted by a crash or a kill left behind.
// Returns how many were removed. Call it only while nothing else writes that file.
int RemoveInterruptedWrites(const std::filesystem::path& path);

// Far above any file the game reads; a bound so a wrong file cannot take all memory.
inline constexpr std::size_t DefaultReadLimit = 64U << 20U;

// Reads a whole regular file of at most maxBytes. The open never blocks (a FIFO in place of the file
// is refused, not waited on). Throws FileReadError naming the file.
std::string ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes = DefaultReadLimit);

// Opens a data file for appending (created private to the user when missing): never through a
// symbolic link, never blocking, and only a regular file. Throws FileWriteError naming the file.
int OpenForAppend(const std::filesystem::path& path);

// Appends text whole or not at all: one write call, and a short or failed write is cut back to the
// length the file had, so the next line never extends half a line. Throws FileWriteError.
void AppendWhole(int fd, const std::filesystem::path& path, std::string_view text);

// The size an appended file (the developer log, the analytics) may reach before it is rotated.
inline constexpr std::uintmax_t AppendedFileLimit = 1U << 20U;

// Before appending `incoming` bytes: when they would take the regular file at `path` past `limit`,
// it becomes `<path>.1` (replacing the older one) and the next open starts a new file. A file far
// past the limit, left from before files were bounded, keeps only its newest whole lines up to the
// limit. Returns whether it rotated; a missing or odd file is left to the open to refuse. Throws
// FileWriteError.
bool RotateAppendedFile(const std::filesystem::path& path, std::size_t incoming,
                        std::uintmax_t limit = AppendedFileLimit);

// What a file that is not a regular file is, in words ("a FIFO", "a directory"...).
std::string FileKindName(const std::filesystem::path& path);

// Makes the folder (and its parents) exist, private to the user (0700) when it is created.
void EnsurePrivateFolder(const std::filesystem::path& folder);

// Told the path of every file written whole here, once it is in place (the browser build copies its
// data folder to lasting storage then). Reset with nullptr.
using FileWrittenListener = void (*)(const std::filesystem::path& path);
void SetFileWrittenListener(FileWrittenListener listener);
FileWrittenListener CurrentFileWrittenListener();

// Test seam: called before each step; throwing from it (or returning an errno value other than 0)
// makes that step fail as the system call would. A failed Append first writes half of its text, as a
// disk that fills up in the middle of a line does. Reset with nullptr.
using FileFaultHook = int (*)(FileStep step);
void SetFileFaultHook(FileFaultHook hook);

// Test seam for reads and appends: called before a data file is opened; an errno value other than 0
// makes the open fail with it, as a file the user may not read would. Reset with nullptr.
using FileOpenFaultHook = int (*)(const std::filesystem::path& path);
void SetFileOpenFaultHook(FileOpenFaultHook hook);

// Test seam for reads: called once a data file is open, before it is read; an errno value other than 0
// makes the read fail with it, as a failing disk (EIO) would. Reset with nullptr.
void SetFileReadFaultHook(FileOpenFaultHook hook);

} // namespace engine
