/*
 * Checks text formatting with numbered placeholders: numbers in general form, rounding to whole
 * numbers, time spans, escaped braces and rejected patterns. The number tables go through
 * FormatOne, which passes one prepared argument to FormatArguments, while the other tests call
 * Format with ordinary C++ values. Float and double cases are kept apart on purpose, because the
 * two types have different digit counts and different limits for switching to scientific form.
 */
#include "engine/base/Format.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

using engine::Format;
using engine::FormatArgument;
using engine::TimeSpan;

namespace {

struct Case {
    FormatArgument value;
    const char* expected;
};

// The span points straight at the caller's argument, which is enough because it is used only
// during the call.
std::string FormatOne(const char* pattern, const FormatArgument& value) {
    return engine::FormatArguments(pattern, std::span<const FormatArgument>(&value, 1));
}

TEST(FormatTest, GeneralFormatOfFloatAndDouble) {
    // The F suffix matters: 7 / 12 prints 7 significant digits as a float and 16 as a double, each
    // being the shortest text that reads back as the same value.
    const Case cases[] = {
        {25.0F, "25"},
        {50.0F, "50"},
        {7.0F / 12.0F, "0.5833333"},
        {7.0 / 12.0, "0.5833333333333334"},
        {0.5, "0.5"},
        {-2.5F, "-2.5"},
        {0.1F, "0.1"}, // shortest digits of the float, not of its double widening
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {0.0001, "0.0001"},
        {1e-5F, "1E-05"}, // scientific from exponent -5
        {0.000123, "0.000123"},
        {0.0000123, "1.23E-05"},
        {1e8F, "100000000"}, // float stays fixed through exponent 8
        {1e9F, "1E+09"},
        {16777216.0F, "16777216"},
        {1e16, "10000000000000000"}, // double stays fixed through exponent 16
        {1e17, "1E+17"},
        {1.5e300, "1.5E+300"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {0.0F, "0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::int64_t{-42}, "-42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatOne("{0}", c.value), c.expected);
    }
}

TEST(FormatTest, ZeroFormatRoundsHalfAwayFromZero) {
    // Rounding happens in two stages, first to the type's digit count and then to a whole number
    // with halves going away from zero. That is why values just below a half can still go up.
    const Case cases[] = {
        {2.5, "3"},
        {-2.5, "-3"},
        {0.5, "1"},
        {0.4, "0"},
        {1.49, "1"},
        {99.5F, "100"},
        {9.999, "10"},
        {0.49999999999999994, "1"},        // first rounded to 15 digits: 0.500000000000000
        {std::nextafter(2.5F, 0.0F), "3"}, // 2.49999976 is first rounded to 7 digits: 2.500000
        {0.05, "0"},
        {1e20, "100000000000000000000"},
        {std::int64_t{7}, "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatOne("{0:0}", c.value), c.expected);
    }
}

TEST(FormatTest, CompositePatterns) {
    EXPECT_EQ(Format("{0}/{1}", 25.0F, 50.0F), "25/50");
    EXPECT_EQ(Format("{0}/{1}", 7, 12), "7/12");
    EXPECT_EQ(Format("{1}-{0}-{1}", "a", std::string("b")), "b-a-b");
    EXPECT_EQ(Format("{0}{1}{2}{3}", "1 d, ", std::string_view("5 h, "), "", "3 s"), "1 d, 5 h, 3 s");
    EXPECT_EQ(Format("{0:0} d, ", 1), "1 d, ");
    // The C++ literal \\: puts a single backslash before the colon in the pattern.
    EXPECT_EQ(Format("+5 Boxes in {0:hh\\:mm\\:ss}", TimeSpan(7, 59, 58)), "+5 Boxes in 07:59:58");
    // The four-argument span is 1 day and 2 hours. The hh pattern shows the hours within the day
    // and drops the day, while the general form below keeps it as "1.".
    EXPECT_EQ(Format("{0:hh\\:mm\\:ss}", TimeSpan(1, 2, 0, 0)), "02:00:00");
    EXPECT_EQ(Format("{0}", TimeSpan(1, 2, 0, 0)), "1.02:00:00");
    // Doubled braces stand for single ones, so {{{0}}} reads as a literal brace, the item, and a
    // literal brace.
    EXPECT_EQ(Format("{{{0}}} and }}{{", std::int64_t{9'000'000'000}), "{9000000000} and }{");
    EXPECT_EQ(Format("no items"), "no items");
    const char* nothing = nullptr;
    EXPECT_EQ(Format("[{0}]", nothing), "[]");
}

TEST(FormatTest, BadPatternsThrowNamingThePattern) {
    // These cover unclosed and stray braces, missing or non-numeric indexes, an alignment, a
    // nested item, and indexes beyond the single argument given.
    const char* patterns[] = {
        "{0", "{", "}", "a}b", "{0}}", "{}", "{x}", "{1}", "{0,5}", "{0:0", "{0:{0}}", "{1000000}",
    };
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        try {
            Format(pattern, 1.0);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + pattern + "\""), std::string::npos)
                << e.what();
        }
    }
    // The patterns from here on are well formed, but the format does not suit the argument's type.
    EXPECT_THROW(Format("{0:x}", 1.0), std::invalid_argument);
    EXPECT_THROW(Format("{0:0.00}", 1.0F), std::invalid_argument);
    EXPECT_THROW(Format("{0:0}", "text"), std::invalid_argument);
    EXPECT_THROW(Format("{0:hh\\:mm\\:ss}", 3600.0), std::invalid_argument);
    EXPECT_THROW(Format("{0:hh\\:mm}", TimeSpan(1, 0, 0)), std::invalid_argument);
    // The largest unsigned 64-bit value does not fit a signed 64-bit integer, so it is refused
    // rather than printed as a negative number.
    EXPECT_THROW(Format("{0}", std::numeric_limits<std::uint64_t>::max()), std::invalid_argument);
}

} // namespace
