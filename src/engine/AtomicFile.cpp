/*
 * Saves files by writing a temporary sibling and renaming it over the target, and holds the
 * related chores: sweeping up leftover temporaries, reading a file back and creating a private
 * folder. A save runs through the FileStep values in order, asking the fault hook before each
 * system call of a step. A failure up to the rename unlinks the temporary and ends in Fail, which
 * throws. RemoveInterruptedWrites relies on the exact naming pattern used by the save, so the two
 * must change together.
 */
#include "engine/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {
// Shared by all saves in the process; null means no step is made to fail.
FileFaultHook faultHook = nullptr;

// Returns the errno the step should fail with (0: go on).
int Injected(FileStep step) {
    return faultHook ? faultHook(step) : 0;
}

// Takes the error as an argument because cleanup such as unlink may overwrite errno before the
// message is built.
[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
    throw FileWriteError("cannot save \"" + path.string() + "\": " + what +
                         " failed: " + std::strerror(error));
}

// Sole owner of a file descriptor, closed on scope exit even when Fail throws; a negative value
// means there is none.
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

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tempName = path.filename().string();
    // For "save.json" the template becomes ".save.json.XXXXXX". mkstemp overwrites the six X
    // characters in place, so temp then holds the real name that unlink and rename need.
    tempName.insert(tempName.begin(), '.');
    tempName.append(".XXXXXX");
    std::string temp = (folder / tempName).string();

    int error = Injected(FileStep::Open);
    Descriptor fd(error ? -1 : ::mkstemp(temp.data()));
    if (fd.Get() < 0) {
        Fail(path, "creating the temporary file", error ? error : errno);
    }
    auto removeTemp = [&] { ::unlink(temp.c_str()); };

    std::size_t done = 0;
    while (done < bytes.size()) {
        error = Injected(FileStep::Write);
        // write may accept fewer bytes than asked, so the loop resumes at the offset in done.
        // Empty input skips the loop and yields an empty file.
        const ssize_t n = error ? -1 : ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so it is retried. An
            // injected error is never retried, even if it equals EINTR.
            if (!error && errno == EINTR) {
                continue;
            }
            error = error ? error : errno;
            removeTemp();
            Fail(path, "writing", error);
        }
        done += static_cast<std::size_t>(n);
    }
    error = Injected(FileStep::Flush);
    // The data must reach the disk before the rename; otherwise a crash could leave the target
    // name pointing at incomplete content.
    if (error || ::fsync(fd.Get()) != 0) {
        error = error ? error : errno;
        removeTemp();
        Fail(path, "flushing to disk", error);
    }
    // Ownership is released first, so the destructor cannot close the same descriptor number again
    // when close reports an error.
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
    Descriptor dir(error ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    // The rename used up the temporary name, so this failure has nothing to unlink.
    if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) {
        Fail(path, "flushing the folder", error ? error : errno);
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int RemoveInterruptedWrites(const std::filesystem::path& path) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The names mkstemp gives WriteFileAtomically: "." + file name + "." + six characters.
    const std::string prefix = "." + path.filename().string() + ".";
    int removed = 0;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives an empty loop and a
    // result of 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // For "save.json" the prefix has 11 characters, so only regular files with 17-character
        // names starting with it are removed.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_regular_file(ec) &&
            std::filesystem::remove(entry.path(), ec)) {
            ++removed;
        }
    }
    return removed;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open \"" + path.string() + "\": " + std::strerror(errno));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error("cannot read \"" + path.string() + "\"");
    }
    return content.str();
}

void EnsurePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        // Errors are ignored here because a missing parent makes the mkdir below fail and report
        // it.
        std::filesystem::create_directories(folder.parent_path(), ec);
    }
    // Only the last folder gets mode 0700 explicitly. EEXIST is accepted, as something else may
    // have created it since the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create the folder \"" + folder.string() +
                                 "\": " + std::strerror(errno));
    }
}

} // namespace engine
