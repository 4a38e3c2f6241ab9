#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace zoo::test {

// A fresh folder of its own under the system's temporary folder, removed with everything in it at the
// end of its scope. `prefix` names what it is for, so a left-over folder says who left it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "zoo-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        }
        path = pattern;
    }
    ~TempFolder() {
        if (!kept) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }
    // Left in place at the end, for looking at what a failed run wrote.
    void Keep() { kept = true; }

    std::filesystem::path path;

private:
    bool kept = false;
};

} // namespace zoo::test
