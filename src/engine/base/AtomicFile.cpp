/*
 * Reads, replaces, appends to and rotates files with plain POSIX calls, so that a failure surfaces
 * as an exception carrying the cause. Replacing goes through a temporary file that is written,
 * flushed and renamed over the old one; RemoveInterruptedWrites clears such files left behind when
 * the process died midway. Appending takes a descriptor from OpenForAppend, which the caller then
 * passes to AppendWhole, while RotateAppendedFile works by path and moves a grown file aside.
 * Hooks shared by the whole process can make individual steps fail with a chosen errno.
 */
#include "engine/base/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {
FileFaultHook faultHook = nullptr;
// Asked by both ReadWholeFile and OpenForAppend before they open, while the read hook below is
// asked only by ReadWholeFile once its checks have passed.
FileOpenFaultHook openFaultHook = nullptr;
FileOpenFaultHook readFaultHook = nullptr;
FileWrittenListener writtenListener = nullptr;

// Returns the errno the step should fail with (0: go on).
int Injected(FileStep step) {
    return faultHook ? faultHook(step) : 0;
}

// The error number is a parameter because callers must save errno before cleanup calls can change
// it.
[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
    throw FileWriteError(
        "cannot save \"" + path.string() + "\": " + what + " failed: " + std::strerror(error), error);
}

// The process's umask; reading it means setting it, so it is put back at once.
mode_t CurrentUmask() {
    // The mask is shared by the whole process, so the brief value is a strict one: a file another
    // thread creates in that moment ends up with fewer permissions, not more.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return mask;
}

// Owns one file descriptor and closes it on every way out, exceptions included. Copying is
// disabled because two owners would close the same number twice. Release gives the descriptor away
// and leaves -1, which the destructor ignores.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};
} // namespace

void SetFileFaultHook(FileFaultHook hook) {
    faultHook = hook;
}

void SetFileWrittenListener(FileWrittenListener listener) {
    writtenListener = listener;
}

FileWrittenListener CurrentFileWrittenListener() {
    return writtenListener;
}

void SetFileOpenFaultHook(FileOpenFaultHook hook) {
    openFaultHook = hook;
}

void SetFileReadFaultHook(FileOpenFaultHook hook) {
    readFaultHook = hook;
}

// Readers of the path see either the old contents or the new, not a mixture. With a umask of 0022
// an Ordinary file ends up with mode 0644; other access keeps the 0600 that mkstemp gives.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         FileAccess access) {
    // The temporary file goes in the target's own folder because rename cannot cross file systems.
    // A bare file name has no parent path, so the current folder stands for it.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tempName = path.filename().string();
    tempName.insert(tempName.begin(), '.');
    tempName.append(".XXXXXX");
    std::string temp = (folder / tempName).string();

    int error = Injected(FileStep::Open);
    // mkstemp replaces the six X characters in place, so temp holds the real name for the later
    // rename or unlink.
    Descriptor fd(error ? -1 : ::mkstemp(temp.data()));
    if (fd.Get() < 0) {
        Fail(path, "creating the temporary file", error ? error : errno);
    }
    // unlink may change errno, so each failure below saves the number before calling this.
    auto removeTemp = [&] { ::unlink(temp.c_str()); };
    // mkstemp makes the file private whatever the umask says.
    if (access == FileAccess::Ordinary && ::fchmod(fd.Get(), 0666 & ~CurrentUmask()) != 0) {
        error = errno;
        removeTemp();
        Fail(path, "setting the file's mode", error);
    }

    // write may accept only part of the data, so the loop goes on from what was taken, and a call
    // interrupted by a signal is repeated.
    std::size_t done = 0;
    while (done < bytes.size()) {
        error = Injected(FileStep::Write);
        const ssize_t n = error ? -1 : ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (!error && errno == EINTR) {
                continue;
            }
            error = error ? error : errno;
            removeTemp();
            Fail(path, "writing", error);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name pointing at incomplete contents.
    error = Injected(FileStep::Flush);
    if (error || ::fsync(fd.Get()) != 0) {
        error = error ? error : errno;
        removeTemp();
        Fail(path, "flushing to disk", error);
    }
    // Released before closing, so the destructor does not close the same number again, even when
    // close reports an error. That result is checked because some file systems report a failed
    // write only here.
    if (::close(fd.Release()) != 0) {
        error = errno;
        removeTemp();
        Fail(path, "closing", error);
    }
    error = Injected(FileStep::Rename);
    if (error || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = error ? error : errno;
        removeTemp();
        Fail(path, "replacing the old file", error);
    }
    // The rename itself is only durable once the folder is flushed.
    error = Injected(FileStep::FlushFolder);
    // From here on the new file is already in place under its final name. A failure still throws,
    // but there is no temporary file left to remove.
    Descriptor dir(error ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) {
        Fail(path, "flushing the folder", error ? error : errno);
    }
    // Told only after every step has succeeded, so a write that throws is not announced.
    if (writtenListener) {
        writtenListener(path);
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Must not run while a write to the same path is under way, since it would delete that write's
// temporary file and make its rename fail.
int RemoveInterruptedWrites(const std::filesystem::path& path) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The names mkstemp gives WriteFileAtomically: "." + file name + "." + six characters.
    const std::string prefix = "." + path.filename().string() + ".";
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty range, so the result is 0 and not
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // For save.json the prefix is ".save.json.", 11 characters, so only names of exactly 17
        // characters match.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_regular_file(ec) &&
            std::filesystem::remove(entry.path(), ec)) {
            ++removed;
        }
    }
    return removed;
}

namespace {

std::string KindName(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return S_ISREG(mode) ? "a regular file" : "not a regular file";
}

int InjectedOpen(const std::filesystem::path& path) {
    return openFaultHook ? openFaultHook(path) : 0;
}

} // namespace

std::string FileKindName(const std::filesystem::path& path) {
    // stat follows links and lstat does not, so a link that leads nowhere is reported as a
    // symbolic link and not as missing.
    struct stat info {};
    // What a link leads to is what the reader met.
    if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0) {
        return "missing";
    }
    return KindName(info.st_mode);
}

// A file of exactly maxBytes is accepted; one byte more throws with Cause::TooLarge.
std::string ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    using Cause = FileReadError::Cause;
    const std::string name = "\"" + path.string() + "\"";
    const int injected = InjectedOpen(path);
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that never comes.
    Descriptor fd(injected ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        const int error = injected ? injected : errno;
        throw FileReadError("cannot open " + name + ": " + std::strerror(error), Cause::CannotOpen, error);
    }
    // Asks about the open descriptor, not the path, so the checks apply to the very file that is
    // read even if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        const int error = errno;
        throw FileReadError("cannot read " + name + ": " + std::strerror(error), Cause::CannotRead, error);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileReadError(name + " is " + KindName(info.st_mode) + ", not a regular file",
                            Cause::NotRegular, 0);
    }
    const auto TooLarge = [&] {
        return FileReadError(name + " is larger than " + std::to_string(maxBytes) +
                                 " bytes, far more than such a file can hold",
                             Cause::TooLarge, EFBIG);
    };
    // Checked before reserve, so an oversized file is refused without claiming memory for it.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        throw TooLarge();
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    // Bounded again while reading: the file may grow after the check.
    char buffer[65536];
    const int readFault = readFaultHook ? readFaultHook(path) : 0;
    for (;;) {
        const ssize_t n = readFault ? -1 : ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (!readFault && errno == EINTR) {
                continue;
            }
            const int error = readFault ? readFault : errno;
            throw FileReadError("cannot read " + name + ": " + std::strerror(error), Cause::CannotRead,
                                error);
        }
        if (n == 0) {
            break;
        }
        // Tested before appending: with a limit of 100 and 90 bytes held, a read of 20 throws and
        // content never grows past the limit.
        if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
            throw TooLarge();
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

// Creates a missing file with at most owner read and write permission. The caller owns the
// returned descriptor and must close it.
int OpenForAppend(const std::filesystem::path& path) {
    const std::string name = "\"" + path.string() + "\"";
    const int injected = InjectedOpen(path);
    // O_NOFOLLOW: a link planted in the data folder must not make the game append to another file.
    Descriptor fd(injected
                      ? -1
                      : ::open(path.c_str(),
                               O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                               0600));
    if (fd.Get() < 0) {
        const int error = injected ? injected : errno;
        if (error == ELOOP) {
            throw FileWriteError(
                "cannot append to " + name + ": it is a symbolic link, which is not followed", error);
        }
        // What a FIFO without a reader or a directory gives; the kind says it better.
        if (error == ENXIO || error == EISDIR) {
            throw FileWriteError(
                "cannot append to " + name + ": it is " + FileKindName(path) + ", not a regular file", error);
        }
        throw FileWriteError("cannot append to " + name + ": " + std::strerror(error), error);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        const int error = errno;
        throw FileWriteError("cannot append to " + name + ": " + std::strerror(error), error);
    }
    // The open succeeds on a FIFO that has a reader, and on some devices, so the kind is checked
    // again on the descriptor.
    if (!S_ISREG(info.st_mode)) {
        throw FileWriteError(
            "cannot append to " + name + ": it is " + KindName(info.st_mode) + ", not a regular file", 0);
    }
    return fd.Release();
}

// Leaves either the whole text or none of it in the file. The size taken first is the point to cut
// back to, so nobody else may append to the file during the call.
void AppendWhole(int fd, const std::filesystem::path& path, std::string_view text) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        Fail(path, "appending", errno);
    }
    ssize_t written = 0;
    int error = Injected(FileStep::Append);
    if (error) {
        // A disk that fills up takes part of the line before it refuses the rest.
        written = ::write(fd, text.data(), text.size() / 2);
    } else {
        do {
            written = ::write(fd, text.data(), text.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            error = errno;
        } else if (static_cast<std::size_t>(written) != text.size()) {
            // A short write sets no errno, so it is reported as a full disk, its usual cause for a
            // regular file.
            error = ENOSPC;
        }
    }
    if (error == 0) {
        return;
    }
    // If 30 of 80 bytes reached a 500-byte file, this cuts it back to 500. When nothing was
    // written there is nothing to undo.
    if (written > 0 && ::ftruncate(fd, info.st_size) != 0) {
        throw FileWriteError("cannot append to \"" + path.string() + "\": " + std::strerror(error) +
                                 ", and cutting back the partial line failed: " + std::strerror(errno),
                             error);
    }
    Fail(path, "appending", error);
}

// Returns true when the file was moved aside, after which the path is free for a new one. A
// missing file, or a link or other kind of file, is left alone and gives false.
bool RotateAppendedFile(const std::filesystem::path& path, std::size_t incoming, std::uintmax_t limit) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // With a limit of 1000 and a size of 900, 100 more bytes still fit but 101 cause a rotation.
    // An empty file stays even if the incoming text alone exceeds the limit, since moving it would
    // gain nothing.
    if (size == 0 || size + incoming <= limit) {
        return false;
    }
    const std::filesystem::path older = path.string() + ".1";
    // Up to twice the limit the file is kept whole, and the rename replaces any earlier ".1" file.
    // Beyond that only its last bytes are kept.
    if (size <= 2 * limit) {
        if (::rename(path.c_str(), older.c_str()) != 0) {
            Fail(path, "rotating", errno);
        }
        return true;
    }
    // Reading only the tail keeps a huge file from taking the memory this bound is for.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        Fail(path, "rotating", errno);
    }
    std::string tail(static_cast<std::size_t>(limit), '\0');
    std::size_t have = 0;
    while (have < tail.size()) {
        // Reads at an explicit offset, counted from the size seen earlier: for 5000 bytes and a
        // limit of 1000 it starts at 4000 and moves on by what it already has.
        const ssize_t n = ::pread(fd.Get(), tail.data() + have, tail.size() - have,
                                  static_cast<off_t>(size - limit + have));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            Fail(path, "rotating", errno);
        }
        // The file became shorter in the meantime; what was read so far is used.
        if (n == 0) {
            break;
        }
        have += static_cast<std::size_t>(n);
    }
    tail.resize(have);
    // The tail usually begins in the middle of a line, so everything through the first line break
    // is dropped. A tail without a break is dropped entirely.
    const std::size_t firstBreak = tail.find('\n');
    tail.erase(0, firstBreak == std::string::npos ? tail.size() : firstBreak + 1);
    // Written before the original is unlinked, so a failure here leaves the original in place.
    WriteFileAtomically(older, std::string_view(tail));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Fail(path, "rotating", errno);
    }
    return true;
}

// A folder that already exists is accepted with the permissions it has; only a newly made one gets
// 0700.
void EnsurePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        // Parents are created with ordinary permissions. An error here is not reported on its own,
        // because the mkdir below then fails and gives the reason.
        std::filesystem::create_directories(folder.parent_path(), ec);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create the folder \"" + folder.string() +
                                 "\": " + std::strerror(errno));
    }
}

} // namespace engine
