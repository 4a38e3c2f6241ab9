#pragma once

#include "nrbf/Types.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace nrbf {

// The bits of one type read as another of the same size: std::bit_cast, which the browser build's
// standard library lacks.
template <typename To, typename From> To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// One primitive value with its MS-NRBF type. The factories reject values the format cannot hold
// (std::invalid_argument); the accessors throw std::logic_error when asked for another type.
class Primitive {
public:
    static Primitive Boolean(bool value);
    static Primitive Byte(std::uint8_t value);
    static Primitive Char(char32_t value);
    // Invariant decimal text such as "-12.50".
    static Primitive Decimal(std::string text);
    static Primitive Double(double value);
    static Primitive Int16(std::int16_t value);
    static Primitive Int32(std::int32_t value);
    static Primitive Int64(std::int64_t value);
    static Primitive SByte(std::int8_t value);
    static Primitive Single(float value);
    static Primitive TimeSpan(std::int64_t ticks);
    // The stored form: ticks in bits 0-61 (at most MaxDateTimeTicks), kind in bits 62-63.
    static Primitive DateTime(std::uint64_t raw);
    static Primitive UInt16(std::uint16_t value);
    static Primitive UInt32(std::uint32_t value);
    static Primitive UInt64(std::uint64_t value);

    PrimitiveType Type() const { return type; }

    bool AsBoolean() const;
    std::uint8_t AsByte() const;
    char32_t AsChar() const;
    const std::string& AsDecimal() const;
    double AsDouble() const;
    std::int16_t AsInt16() const;
    std::int32_t AsInt32() const;
    std::int64_t AsInt64() const;
    std::int8_t AsSByte() const;
    float AsSingle() const;
    std::int64_t AsTimeSpanTicks() const;
    std::uint64_t AsDateTimeRaw() const;
    std::uint16_t AsUInt16() const;
    std::uint32_t AsUInt32() const;
    std::uint64_t AsUInt64() const;

    // The little-endian bits of a fixed-size value (the code point for Char); 0 for Decimal.
    std::uint64_t Bits() const { return bits; }

    // For messages, e.g. "Int32 17".
    std::string Describe() const;

    friend bool operator==(const Primitive&, const Primitive&) = default;

private:
    Primitive(PrimitiveType type, std::uint64_t bits) : type(type), bits(bits) {}
    void Expect(PrimitiveType wanted) const;

    PrimitiveType type = PrimitiveType::Int32;
    std::uint64_t bits = 0;
    std::string text;
};

// True when text is invariant decimal notation: an optional '-', digits, optionally '.' and digits.
bool IsDecimalText(const std::string& text);

} // namespace nrbf
