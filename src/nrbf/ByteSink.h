#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// The writers' byte level: little-endian integers and length-prefixed strings appended to one
// buffer. It checks nothing: the writer that knows where a string came from validates it.
namespace nrbf {

class ByteSink {
public:
    explicit ByteSink(std::size_t expected) { out.reserve(expected); }

    void U8(std::uint8_t v) { out.push_back(v); }
    void Little(std::uint64_t v, int n) {
        std::uint8_t little[8];
        for (int i = 0; i < n; ++i) {
            little[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        out.insert(out.end(), little, little + n);
    }
    void I32(std::int32_t v) { Little(static_cast<std::uint32_t>(v), 4); }
    // A 7-bit varint byte length, then the bytes.
    void String(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        do {
            const auto low = static_cast<std::uint8_t>(length & 0x7F);
            length >>= 7;
            U8(length ? static_cast<std::uint8_t>(low | 0x80) : low);
        } while (length);
        out.insert(out.end(), text.begin(), text.end());
    }
    void Bytes(std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> Take() { return std::move(out); }

private:
    std::vector<std::uint8_t> out;
};

} // namespace nrbf
