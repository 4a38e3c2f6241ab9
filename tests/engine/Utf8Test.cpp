/*
 * Checks UTF-8 decoding, encoding and validation against a table of short byte strings, then the
 * search for the first malformed byte in longer text. Each row is decoded from offset 0, and the
 * result picks the checks that follow. A decoded value must use up the whole string and encode
 * back to the same bytes, while a malformed row must report a sequence length of 0.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using engine::Utf8;

namespace {

struct Sequence {
    const char* bytes;
    std::optional<char32_t> codePoint; // nullopt: malformed
};

class Utf8Sequence : public testing::TestWithParam<Sequence> {};

TEST_P(Utf8Sequence, DecodesExactlyTheScalarValuesAndEncodesThemBack) {
    // Built from a C string, which ends at its first zero byte, so a row cannot cover code point
    // 0.
    const std::string bytes = GetParam().bytes;
    std::size_t length = 0;
    const auto decoded = Utf8::Decode(bytes, 0, length);
    ASSERT_EQ(decoded, GetParam().codePoint);
    EXPECT_EQ(Utf8::IsValid(bytes), decoded.has_value());
    if (decoded) {
        EXPECT_EQ(length, bytes.size());
        std::string encoded;
        Utf8::Append(encoded, *decoded);
        EXPECT_EQ(encoded, bytes);
    } else {
        EXPECT_EQ(Utf8::SequenceLength(bytes, 0), 0u);
    }
}

// The edges of every range, and one step past each.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Sequence,
    testing::Values(Sequence{"A", 0x41}, Sequence{"\x7F", 0x7F}, Sequence{"\xC2\x80", 0x80},
                    Sequence{"\xDF\xBF", 0x7FF}, Sequence{"\xE0\xA0\x80", 0x800},
                    Sequence{"\xED\x9F\xBF", 0xD7FF}, Sequence{"\xEE\x80\x80", 0xE000},
                    Sequence{"\xEF\xBF\xBF", 0xFFFF}, Sequence{"\xF0\x90\x80\x80", 0x10000},
                    Sequence{"\xF4\x8F\xBF\xBF", 0x10FFFF}, Sequence{"\x80", std::nullopt},
                    Sequence{"\xC1\xBF", std::nullopt}, Sequence{"\xE0\x9F\xBF", std::nullopt},
                    Sequence{"\xED\xA0\x80", std::nullopt}, Sequence{"\xED\xBF\xBF", std::nullopt},
                    Sequence{"\xF0\x8F\xBF\xBF", std::nullopt}, Sequence{"\xF4\x90\x80\x80", std::nullopt},
                    Sequence{"\xF5\x80\x80\x80", std::nullopt}, Sequence{"\xFF", std::nullopt},
                    Sequence{"\xE2\x82", std::nullopt}, Sequence{"\xE2\x28\xA1", std::nullopt}));

TEST(Utf8, FindsTheFirstMalformedByteAcrossAsciiRuns) {
    EXPECT_EQ(Utf8::FindInvalid("plain ascii, longer than eight"), std::nullopt);
    EXPECT_EQ(Utf8::FindInvalid("12345678901\xFF"), 11u);
    // Offsets count bytes, not characters: 8 letters, a two-byte character and 8 more letters put
    // the unfinished lead byte at 18.
    EXPECT_EQ(Utf8::FindInvalid("abcdefgh\xC3\xA9ijklmnop\xC3"), 18u);
    EXPECT_EQ(Utf8::FindInvalid("\xF0\x9F\xA6\x93 zebra \xED\xA0\x80"), 11u);
}

} // namespace
