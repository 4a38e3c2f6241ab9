#pragma once

#include "nrbf/FormatError.h"
#include "nrbf/Graph.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace nrbf {

struct ReaderLimits {
    // Records nested inside records (inline class values, array elements).
    int maxDepth = 64;
    // Members and elements of the whole stream, the nulls of null runs included: a null run is the
    // one place where a few bytes stand for many values, so it is bounded here and not by the bytes.
    std::size_t maxValues = std::size_t{1} << 20;
};

// Reads one MS-NRBF stream into a Graph. Hostile input gives a FormatError naming the offset,
// never a crash: lengths and counts are checked against the bytes left before anything is
// allocated, nesting is bounded, references are resolved after the whole stream without being
// followed, ids must be unique, strings strict UTF-8, booleans 0 or 1, date-times in range.
// Record types 2 and 3 (classes without member types) and the remoting records are refused.
// Nothing depends on library names: they are kept as text.
class Reader {
public:
    explicit Reader(ReaderLimits limits = {}) : limits(limits) {}

    Graph Read(std::span<const std::uint8_t> bytes) const;

private:
    ReaderLimits limits;
};

inline Graph ReadGraph(std::span<const std::uint8_t> bytes, ReaderLimits limits = {}) {
    return Reader(limits).Read(bytes);
}

} // namespace nrbf
