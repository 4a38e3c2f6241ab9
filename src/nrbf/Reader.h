#pragma once

#include "nrbf/FormatError.h"
#include "nrbf/Graph.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace nrbf {

struct ReaderLimits {
    // Records nested inside records (inline class values, array elements).
    int maxDepth = 64;
    // Members and elements of the whole stream, the nulls of null runs included: a null run is the
    // one place where a few bytes stand for many values, so it is bounded here and not by the bytes.
    std::size_t maxValues = std::size_t{1} << 20;
};

// The member types of a class whose record carries none (record types 2 and 3, as the formatter
// writes them with FormatterTypeStyle.TypesWhenNeeded): the reader of such a stream must know the
// class. Given the class name, its library ("" for a system class) and the member names, one type
// per member, or nullopt when the class or one of its members is not known.
using MemberTypeResolver = std::function<std::optional<std::vector<TypeInfo>>(const ClassInfo&)>;

// Reads one MS-NRBF stream into a Graph. Hostile input gives a FormatError naming the offset,
// never a crash: lengths and counts are checked against the bytes left before anything is
// allocated, nesting is bounded, references are resolved after the whole stream without being
// followed, ids must be unique, strings strict UTF-8, booleans 0 or 1, date-times in range.
// Record types 2 and 3 (classes without member types) are read only for the classes the resolver
// knows; the remoting records are refused.
// Nothing depends on library names: they are kept as text.
class Reader {
public:
    explicit Reader(ReaderLimits limits = {}, MemberTypeResolver resolver = {})
        : limits(limits), resolver(std::move(resolver)) {}

    Graph Read(std::span<const std::uint8_t> bytes) const;
    // Reads as Read does into graph, reusing the storage of the objects it held: a caller that
    // reads stream after stream into one graph allocates little past the first. After a
    // FormatError the graph holds nothing to use.
    void ReadInto(std::span<const std::uint8_t> bytes, Graph& graph) const;

private:
    ReaderLimits limits;
    MemberTypeResolver resolver;
};

inline Graph ReadGraph(std::span<const std::uint8_t> bytes, ReaderLimits limits = {},
                       MemberTypeResolver resolver = {}) {
    return Reader(limits, std::move(resolver)).Read(bytes);
}

} // namespace nrbf
