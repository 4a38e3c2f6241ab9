#include "engine/system/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

FolderLock::FolderLock(const std::filesystem::path& lockFile) {
    const std::string name = "\"" + lockFile.string() + "\"";
    // Never truncated: the file's bytes mean nothing, and a second start must leave the folder as it
    // found it. O_CLOEXEC keeps a helper program that outlives the game from holding the lock.
    int descriptor =
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (descriptor < 0 && (errno == EROFS || errno == EACCES)) {
        descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    }
    if (descriptor < 0) {
        problem = "cannot open the lock file " + name + ": " + std::strerror(errno);
        return;
    }
    int result;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            throw FolderInUse("another game holds the lock file " + name);
        }
        problem = "cannot lock " + name + ": " + std::strerror(error);
        return;
    }
    fd = descriptor;
}

FolderLock::~FolderLock() {
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace engine
