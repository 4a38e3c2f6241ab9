/*
 * Decodes strings and typed values from the byte span, moving `pos` past what it has read.
 * Fixed-size reads go through U8 and Little, which check the bytes left before touching any;
 * String and the Char case make their own check because their size depends on the data. Failures
 * leave by exception, so a returned value has passed its checks.
 */
#include "nrbf/ByteCursor.h"

#include "engine/base/Utf8.h"

#include <algorithm>

namespace nrbf {

// Need calls this before anything is consumed, so `pos` is still the start of the piece that did
// not fit. An Int32 with two bytes left reports 4 needed and 2 left.
void ByteCursor::FailNeed(std::size_t n, Label what) const {
    Fail(pos, "the stream ends inside the " + what.Text() + " (needs " + std::to_string(n) +
                  (n == 1 ? " byte, " : " bytes, ") + std::to_string(Left()) + " left)");
}

std::string ByteCursor::String(Label what) {
    // Length errors point at the start of the prefix, which `pos` has passed by the time they are
    // found.
    const std::size_t at = pos;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
        const std::uint8_t b = U8(what);
        // The fifth byte lands at bit 28, leaving room for three bits in a 31-bit length. The mask
        // also covers the continuation bit, so the loop cannot go on to a sixth byte.
        if (i == 4 && (b & 0xF8) != 0) {
            Fail(at, "the length of the " + what.Text() + " does not fit in 31 bits");
        }
        // Low groups come first: the bytes AC 02 give 44 + (2 << 7) = 300.
        length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            break;
        }
    }
    // Checked before the string is built, so a huge announced length fails without allocating
    // memory for it.
    if (length > Left()) {
        Fail(at, "the " + what.Text() + " announces " + std::to_string(length) + " bytes, only " +
                     std::to_string(Left()) + " left");
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + pos), length);
    // `pos` still marks the first text byte here, so adding the index found gives the offset of
    // the bad byte in the stream.
    if (const auto bad = engine::Utf8::FindInvalid(text)) {
        Fail(pos + *bad, "invalid UTF-8 in the " + what.Text());
    }
    pos += length;
    return text;
}

nrbf::Primitive ByteCursor::Primitive(PrimitiveType type, Label what) {
    const std::size_t at = pos;
    switch (type) {
    case PrimitiveType::Boolean: {
        const std::uint8_t b = U8(what);
        if (b > 1) {
            Fail(at, "Boolean " + what.Text() + " is " + std::to_string(b) + ", not 0 or 1");
        }
        return nrbf::Primitive::Boolean(b == 1);
    }
    case PrimitiveType::Byte:
        return nrbf::Primitive::Byte(U8(what));
    case PrimitiveType::SByte:
        return nrbf::Primitive::SByte(static_cast<std::int8_t>(U8(what)));
    case PrimitiveType::Char: {
        // An exhausted stream is reported as ending early, not as invalid UTF-8.
        Need(1, what);
        // A Char has no length prefix and takes one to four bytes. The view is cut to what is
        // left, so the decoder cannot read past the end.
        const std::size_t available = std::min<std::size_t>(4, Left());
        std::size_t length = 0;
        const auto c = engine::Utf8::Decode(
            std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), available), 0, length);
        if (!c) {
            Fail(at, "invalid UTF-8 in the Char " + what.Text());
        }
        pos += length;
        return nrbf::Primitive::Char(*c);
    }
    case PrimitiveType::Decimal: {
        std::string text = String(what);
        if (!IsDecimalText(text)) {
            Fail(at, "Decimal " + what.Text() + " '" + text + "' is not decimal text");
        }
        return nrbf::Primitive::Decimal(std::move(text));
    }
    case PrimitiveType::Double:
        // The bits are reinterpreted, not converted: 0x3FF0000000000000 becomes 1.0.
        return nrbf::Primitive::Double(BitCast<double>(Little(8, what)));
    case PrimitiveType::Int16:
        return nrbf::Primitive::Int16(static_cast<std::int16_t>(Little(2, what)));
    case PrimitiveType::Int32:
        return nrbf::Primitive::Int32(I32(what));
    case PrimitiveType::Int64:
        return nrbf::Primitive::Int64(static_cast<std::int64_t>(Little(8, what)));
    case PrimitiveType::Single:
        return nrbf::Primitive::Single(BitCast<float>(static_cast<std::uint32_t>(Little(4, what))));
    case PrimitiveType::TimeSpan:
        return nrbf::Primitive::TimeSpan(static_cast<std::int64_t>(Little(8, what)));
    case PrimitiveType::DateTime: {
        const std::uint64_t raw = Little(8, what);
        // Only the low 62 bits are the tick count and are checked against the maximum; the top two
        // are masked off here but stay in the raw value handed on.
        const std::uint64_t ticks = raw & 0x3FFF'FFFF'FFFF'FFFFULL;
        if (ticks > MaxDateTimeTicks) {
            Fail(at, "DateTime " + what.Text() + " has " + std::to_string(ticks) +
                         " ticks, beyond the maximum " + std::to_string(MaxDateTimeTicks));
        }
        return nrbf::Primitive::DateTime(raw);
    }
    case PrimitiveType::UInt16:
        return nrbf::Primitive::UInt16(static_cast<std::uint16_t>(Little(2, what)));
    case PrimitiveType::UInt32:
        return nrbf::Primitive::UInt32(static_cast<std::uint32_t>(Little(4, what)));
    case PrimitiveType::UInt64:
        return nrbf::Primitive::UInt64(Little(8, what));
    }
    // Each case above returns or throws, so this is reached only when `type` holds a number that
    // is none of the enumerators listed, as a cast from a raw byte can produce.
    Fail(at, "undefined primitive type " + std::to_string(static_cast<int>(type)));
}

} // namespace nrbf
