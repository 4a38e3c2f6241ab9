#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

// Another process (or another FolderLock in this one) holds the lock.
class FolderInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An exclusive hold on a folder while this lives: flock on a lock file in it. The system lets the
// lock go when the process ends, however it ends, so a killed game never leaves the folder locked.
class FolderLock {
public:
    // Throws FolderInUse when the lock is held elsewhere. A lock that cannot be made at all (a
    // read-only folder without the file, a file system without flock) is not held: Problem() says why.
    explicit FolderLock(const std::filesystem::path& lockFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsHeld() const { return fd >= 0; }
    const std::string& Problem() const { return problem; }

private:
    int fd = -1;
    std::string problem;
};

} // namespace engine
