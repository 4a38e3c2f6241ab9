#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace nrbf {

// A stream that is not well-formed MS-NRBF, or that breaks one of the reader's limits.
// The message starts with the byte offset at which the problem was found.
class FormatError : public std::runtime_error {
public:
    FormatError(std::size_t offset, const std::string& message)
        : std::runtime_error("offset " + std::to_string(offset) + ": " + message), offset(offset) {}

    std::size_t Offset() const { return offset; }

private:
    std::size_t offset;
};

} // namespace nrbf
