/*
 * Makes a folder with a unique name when constructed and deletes the whole tree when destroyed, so
 * its lifetime bounds that of the files.
 */
#include "BenchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace bench {

BenchFolder::BenchFolder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("zoo-bench-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern names the real folder only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the benchmark: " +
                                 std::string(std::strerror(errno)));
    }
    path = pattern;
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace bench
