/*
 * Packs a primitive into a type tag and one 64-bit word, with decimal text kept in a string beside
 * it. The factories check a value where its type allows more than the format does, then store its
 * bits zero-extended. The accessors first compare the tag through Expect and then narrow the word
 * back, so a value comes out only as the type it went in as.
 */
#include "nrbf/Primitive.h"

#include <stdexcept>
#include <utility>

namespace nrbf {

Primitive Primitive::Boolean(bool value) {
    return Primitive(PrimitiveType::Boolean, value ? 1 : 0);
}

Primitive Primitive::Byte(std::uint8_t value) {
    return Primitive(PrimitiveType::Byte, value);
}

Primitive Primitive::Char(char32_t value) {
    // A code point beyond the 16-bit range, such as U+1F600, passes as one Char, while half of a
    // surrogate pair, such as 0xD83D, throws.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        throw std::invalid_argument("nrbf: a Char must be a Unicode scalar value");
    }
    return Primitive(PrimitiveType::Char, value);
}

Primitive Primitive::Decimal(std::string text) {
    if (!IsDecimalText(text)) {
        throw std::invalid_argument("nrbf: '" + text + "' is not invariant decimal text");
    }
    // The word stays 0, so equality of two decimals rests on their text: "1.0" and "1.00" differ.
    Primitive p(PrimitiveType::Decimal, 0);
    p.text = std::move(text);
    return p;
}

Primitive Primitive::Double(double value) {
    // Keeping the raw bits preserves negative zero and NaN payloads. Equality compares these bits
    // too, so 0.0 and -0.0 differ while two NaNs with the same bits are equal.
    return Primitive(PrimitiveType::Double, BitCast<std::uint64_t>(value));
}

Primitive Primitive::Int16(std::int16_t value) {
    // The step through the unsigned type stops sign extension: -1 is stored as 0xFFFF, not as 64
    // one bits, and Bits() shows just the value's own width.
    return Primitive(PrimitiveType::Int16, static_cast<std::uint16_t>(value));
}

Primitive Primitive::Int32(std::int32_t value) {
    return Primitive(PrimitiveType::Int32, static_cast<std::uint32_t>(value));
}

Primitive Primitive::Int64(std::int64_t value) {
    return Primitive(PrimitiveType::Int64, static_cast<std::uint64_t>(value));
}

Primitive Primitive::SByte(std::int8_t value) {
    return Primitive(PrimitiveType::SByte, static_cast<std::uint8_t>(value));
}

Primitive Primitive::Single(float value) {
    return Primitive(PrimitiveType::Single, BitCast<std::uint32_t>(value));
}

Primitive Primitive::TimeSpan(std::int64_t ticks) {
    return Primitive(PrimitiveType::TimeSpan, static_cast<std::uint64_t>(ticks));
}

Primitive Primitive::DateTime(std::uint64_t raw) {
    // The mask drops the two kind bits, so only the ticks are compared; the raw word is then
    // stored with its kind intact.
    if ((raw & 0x3FFF'FFFF'FFFF'FFFFULL) > MaxDateTimeTicks) {
        throw std::invalid_argument("nrbf: DateTime ticks beyond the maximum");
    }
    return Primitive(PrimitiveType::DateTime, raw);
}

Primitive Primitive::UInt16(std::uint16_t value) {
    return Primitive(PrimitiveType::UInt16, value);
}

Primitive Primitive::UInt32(std::uint32_t value) {
    return Primitive(PrimitiveType::UInt32, value);
}

Primitive Primitive::UInt64(std::uint64_t value) {
    return Primitive(PrimitiveType::UInt64, value);
}

// Compares tags exactly and converts nothing: asking an Int16 for AsInt32 throws even though the
// number would fit.
void Primitive::Expect(PrimitiveType wanted) const {
    if (type != wanted) {
        throw std::logic_error("nrbf: asked for a " + std::string(PrimitiveTypeName(wanted)) +
                               ", the value is " + Describe());
    }
}

bool Primitive::AsBoolean() const {
    Expect(PrimitiveType::Boolean);
    return bits != 0;
}

std::uint8_t Primitive::AsByte() const {
    Expect(PrimitiveType::Byte);
    return static_cast<std::uint8_t>(bits);
}

char32_t Primitive::AsChar() const {
    Expect(PrimitiveType::Char);
    return static_cast<char32_t>(bits);
}

const std::string& Primitive::AsDecimal() const {
    Expect(PrimitiveType::Decimal);
    return text;
}

double Primitive::AsDouble() const {
    Expect(PrimitiveType::Double);
    return BitCast<double>(bits);
}

std::int16_t Primitive::AsInt16() const {
    Expect(PrimitiveType::Int16);
    // Reverses the factory's zero extension: a stored 0xFFFF becomes -1 again.
    return static_cast<std::int16_t>(bits);
}

std::int32_t Primitive::AsInt32() const {
    Expect(PrimitiveType::Int32);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

std::int64_t Primitive::AsInt64() const {
    Expect(PrimitiveType::Int64);
    return static_cast<std::int64_t>(bits);
}

std::int8_t Primitive::AsSByte() const {
    Expect(PrimitiveType::SByte);
    return static_cast<std::int8_t>(bits);
}

float Primitive::AsSingle() const {
    Expect(PrimitiveType::Single);
    return BitCast<float>(static_cast<std::uint32_t>(bits));
}

std::int64_t Primitive::AsTimeSpanTicks() const {
    Expect(PrimitiveType::TimeSpan);
    return static_cast<std::int64_t>(bits);
}

std::uint64_t Primitive::AsDateTimeRaw() const {
    Expect(PrimitiveType::DateTime);
    return bits;
}

std::uint16_t Primitive::AsUInt16() const {
    Expect(PrimitiveType::UInt16);
    return static_cast<std::uint16_t>(bits);
}

std::uint32_t Primitive::AsUInt32() const {
    Expect(PrimitiveType::UInt32);
    return static_cast<std::uint32_t>(bits);
}

std::uint64_t Primitive::AsUInt64() const {
    Expect(PrimitiveType::UInt64);
    return bits;
}

std::string Primitive::Describe() const {
    std::string out(PrimitiveTypeName(type));
    out += ' ';
    switch (type) {
    case PrimitiveType::Boolean:
        out += bits ? "true" : "false";
        break;
    case PrimitiveType::Decimal:
        out += text;
        break;
    case PrimitiveType::Double:
        // std::to_string prints six decimals, so 1e-9 shows as 0.000000. This text suits messages,
        // not a round trip.
        out += std::to_string(BitCast<double>(bits));
        break;
    case PrimitiveType::Single:
        out += std::to_string(BitCast<float>(static_cast<std::uint32_t>(bits)));
        break;
    case PrimitiveType::Int16:
        out += std::to_string(static_cast<std::int16_t>(bits));
        break;
    case PrimitiveType::Int32:
        out += std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        break;
    case PrimitiveType::Int64:
    case PrimitiveType::TimeSpan:
        out += std::to_string(static_cast<std::int64_t>(bits));
        break;
    case PrimitiveType::SByte:
        out += std::to_string(static_cast<std::int8_t>(bits));
        break;
    default:
        // The unsigned integers are already right as stored. A Char shows as its code point
        // number, and a DateTime as the raw word including its kind bits.
        out += std::to_string(bits);
        break;
    }
    return out;
}

bool IsDecimalText(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    // Moves the shared position past a run of digits and tells whether there was at least one.
    // Both calls need one, so "-", ".5" and "5." are refused.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i > start;
    };
    if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    // .NET decimals hold at most 29 significant digits; anything much longer is not one.
    return i == text.size() && text.size() <= 64;
}

} // namespace nrbf
