#pragma once

#include "nrbf/Graph.h"

#include <cstdint>
#include <vector>

namespace nrbf {

// Writes a Graph as the .NET BinaryFormatter does, so that the formatter reads it back and a
// graph read from one of its streams is written back byte for byte: the header with root id 1
// and header id -1; each library just before the first record that needs it; the first object of
// a class as a record with member types and later objects of the same shape as ClassWithId;
// referenced objects queued and written after the referrer; value types inline with negative ids;
// ids numbered as the formatter numbers them; Single arrays of primitives, objects and strings as
// ArraySingle* records and other arrays as BinaryArray; runs of nulls in arrays coalesced.
// Throws std::invalid_argument for a graph the format cannot express (a value that does not match
// its member type, a value type that contains itself, rectangular arrays).
class Writer {
public:
    std::vector<std::uint8_t> Write(const Graph& graph) const;
};

inline std::vector<std::uint8_t> WriteGraph(const Graph& graph) {
    return Writer().Write(graph);
}

} // namespace nrbf
