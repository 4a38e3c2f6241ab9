#pragma once

#include "nrbf/FormatError.h"
#include "nrbf/Primitive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The reader's byte level (internal to nrbf): little-endian integers, length-prefixed strict UTF-8
// strings and raw primitive values, each checked against the bytes left; every failure is a
// FormatError at the offset where it was found.
namespace nrbf {

// What is being read, for messages; built into text only when something is wrong.
struct Label {
    Label(const char* text) : text(text) {}
    Label(std::string_view text, std::string_view name) : text(text), name(name) {}

    std::string Text() const {
        return name.empty() ? std::string(text) : std::string(text) + " " + std::string(name);
    }

    std::string_view text;
    std::string_view name;
};

class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::size_t Offset() const { return pos; }
    std::size_t Left() const { return bytes.size() - pos; }
    bool Empty() const { return bytes.empty(); }

    [[noreturn]] void Fail(std::size_t at, const std::string& message) const {
        throw FormatError(at, message);
    }

    // Fails unless n more bytes are there. Inline: every integer of the stream comes through here.
    void Need(std::size_t n, Label what) const {
        if (Left() < n) [[unlikely]] {
            FailNeed(n, what);
        }
    }
    std::uint64_t Little(std::size_t n, Label what) {
        Need(n, what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= std::uint64_t{bytes[pos + i]} << (8 * i);
        }
        pos += n;
        return v;
    }
    std::uint8_t U8(Label what) {
        Need(1, what);
        return bytes[pos++];
    }
    std::int32_t I32(Label what) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Little(4, what)));
    }
    // The bytes read since offset `from`.
    std::span<const std::uint8_t> Since(std::size_t from) const { return bytes.subspan(from, pos - from); }
    // Skips these bytes when they are the next ones; false, moving nowhere, when they are not.
    bool SkipIfNext(std::span<const std::uint8_t> expected) {
        if (Left() < expected.size() || !std::equal(expected.begin(), expected.end(), bytes.begin() + pos)) {
            return false;
        }
        pos += expected.size();
        return true;
    }
    // A 7-bit varint byte length (at most 31 bits), then that many bytes of strict UTF-8.
    std::string String(Label what);
    // A raw value: booleans must be 0 or 1, date-times at most MaxDateTimeTicks, chars valid UTF-8.
    nrbf::Primitive Primitive(PrimitiveType type, Label what);

private:
    [[noreturn]] void FailNeed(std::size_t n, Label what) const;

    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

} // namespace nrbf
