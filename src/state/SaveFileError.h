#pragma once

#include <stdexcept>
#include <string>

namespace zoo {

// A save file that cannot be loaded. It names the file; the failure that caused it is nested inside it
// (std::throw_with_nested), and so on down to the first thing found wrong.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zoo
