#pragma once

// Hand-made MS-NRBF streams for the reader's tests: well-formed ones and hostile ones.

#include "nrbf/Types.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace nrbf::test {

class Bytes {
public:
    Bytes& U8(int v) {
        data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) {
            U8(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Bytes& U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            U8(static_cast<int>((v >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    // A length-prefixed string; the text may hold any bytes, valid UTF-8 or not.
    Bytes& Str(std::string_view text) {
        auto n = static_cast<std::uint32_t>(text.size());
        do {
            const int low = static_cast<int>(n & 0x7F);
            n >>= 7;
            U8(n ? (low | 0x80) : low);
        } while (n);
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Add(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }

    Bytes& Header(std::int32_t root = 1, std::int32_t major = 1, std::int32_t minor = 0) {
        return U8(0).I32(root).I32(-1).I32(major).I32(minor);
    }
    Bytes& End() { return U8(11); }
    Bytes& Library(std::int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
    Bytes& String(std::int32_t id, std::string_view text) { return U8(6).I32(id).Str(text); }
    Bytes& Reference(std::int32_t id) { return U8(9).I32(id); }
    Bytes& Null() { return U8(10); }
    Bytes& Nulls256(int count) { return U8(13).U8(count); }
    Bytes& Nulls(std::int32_t count) { return U8(14).I32(count); }
    // MemberPrimitiveTyped: the type byte; the raw value follows.
    Bytes& Typed(PrimitiveType type) { return U8(8).U8(static_cast<int>(type)); }
    // Array headers; the elements follow.
    Bytes& SinglePrimitive(std::int32_t id, std::int32_t length, PrimitiveType type) {
        return U8(15).I32(id).I32(length).U8(static_cast<int>(type));
    }
    Bytes& SingleObject(std::int32_t id, std::int32_t length) { return U8(16).I32(id).I32(length); }

    // A class record with member types: record 5 when library != 0, else record 4. Members are
    // (name, binary type, additional info bytes); the values follow separately.
    struct Member {
        std::string name;
        BinaryType type;
        std::vector<std::uint8_t> info; // the additional info's bytes
    };
    Bytes& Class(std::int32_t id, std::string_view name, const std::vector<Member>& members,
                 std::int32_t library = 0) {
        U8(library ? 5 : 4).I32(id).Str(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) {
            Str(m.name);
        }
        for (const auto& m : members) {
            U8(static_cast<int>(m.type));
        }
        for (const auto& m : members) {
            data.insert(data.end(), m.info.begin(), m.info.end());
        }
        if (library) {
            I32(library);
        }
        return *this;
    }
    Bytes& ClassWithId(std::int32_t id, std::int32_t metadata) { return U8(1).I32(id).I32(metadata); }

    std::vector<std::uint8_t> data;
};

inline Bytes::Member PrimitiveMember(std::string name, PrimitiveType type) {
    return {std::move(name), BinaryType::Primitive, {static_cast<std::uint8_t>(type)}};
}

inline Bytes::Member Int32Member(std::string name) {
    return PrimitiveMember(std::move(name), PrimitiveType::Int32);
}

inline Bytes::Member ObjectMember(std::string name) {
    return {std::move(name), BinaryType::Object, {}};
}

inline Bytes::Member StringMember(std::string name) {
    return {std::move(name), BinaryType::String, {}};
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path FixturePath(std::string_view name) {
    return std::filesystem::path(ZOO_NRBF_FIXTURES) / name;
}

inline const std::vector<std::string>& FixtureNames() {
    static const std::vector<std::string> names = {"new-game", "mid-game", "island-one", "no-arrays"};
    return names;
}

// Saves that the .NET formatter reads without complaint but that hold what a careful reader might
// refuse (a later version's members, records without member types, values past the usual ranges),
// each with the formatter's own reading as NAME.json: see tests/fixtures/saves/README.md.
inline std::filesystem::path UnusualSavePath(std::string_view name) {
    return std::filesystem::path(ZOO_SOURCE_DIR) / "tests" / "fixtures" / "saves" / name;
}

inline const std::vector<std::string>& UnusualSaveNames() {
    static const std::vector<std::string> names = {
        "later-version",    "types-when-needed", "step-nine",        "island-three",    "boxes-sixty",
        "boxes-below-zero", "food-below-zero",   "long-expirations", "local-dst-dates", "null-set"};
    return names;
}

} // namespace nrbf::test
