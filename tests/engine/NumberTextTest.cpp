/*
 * Compares the engine's portable number writing and parsing with the standard library's charconv
 * and with the engine's ordinary parse functions. One set of sample doubles feeds both tests: the
 * first formats each value in both ways, the second formats it with the standard library and
 * parses the text in both ways. A table of fixed texts then settles which spellings are accepted
 * at all.
 */
#include "engine/base/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The standard library's own answers, which both ways must give.
template <typename T> std::string Std(T value) {
    // to_chars writes no terminating zero, so the string is built from the range up to the
    // returned pointer.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
// A negative precision selects the overload that writes the fewest digits that still read back as
// the same value. The portable function is called with the same -1 below.
template <typename T> std::string StdScientific(T value, int precision) {
    char buffer[128];
    const auto result =
        precision < 0
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
    return std::string(buffer, result.ptr);
}

std::vector<double> SampleDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.5,
                                  2.5,
                                  1e5,
                                  1e16,
                                  1e17,
                                  1e21,
                                  1e22,
                                  1e23,
                                  1e-5,
                                  1e-7,
                                  123456.789,
                                  9.5e-5,
                                  1e100,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  1.0 / 3.0,
                                  100.0,
                                  0.001};
    // The fixed seed makes the generator deliver the same sequence in every run, so a failure can
    // be repeated.
    std::mt19937_64 source(7);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern (finite ones), and short decimals as game content has them.
        const double any = std::bit_cast<double>(source());
        if (std::isfinite(any)) {
            values.push_back(any);
        }
        // For example 12345 / 10^3 gives 12.345. At most five digits and seven decimal places
        // occur.
        values.push_back(static_cast<double>(source() % 100000) / std::pow(10.0, source() % 8));
    }
    return values;
}

TEST(NumberText, ThePortableWayWritesWhatTheStandardLibraryWrites) {
    for (const double d : SampleDoubles()) {
        ASSERT_EQ(engine::portable::ShortestText(d), Std(d)) << d;
        ASSERT_EQ(engine::portable::ScientificText(d, -1), StdScientific(d, -1)) << d;
        ASSERT_EQ(engine::portable::ScientificText(d, 14), StdScientific(d, 14)) << d;
        // Floats are checked separately because their shortest text differs: 0.1f is written as
        // 0.1, but widened to double it would need many more digits. Values such as 1e100 have no
        // finite float and are skipped.
        const float f = static_cast<float>(d);
        if (std::isfinite(f)) {
            ASSERT_EQ(engine::portable::ShortestText(f), Std(f)) << f;
            ASSERT_EQ(engine::portable::ScientificText(f, 6), StdScientific(f, 6)) << f;
        }
    }
}

TEST(NumberText, ThePortableWayReadsWhatTheStandardLibraryReads) {
    for (const double d : SampleDoubles()) {
        // Three decimals round the value, so 123456.789 becomes 1.235e+05. The largest double
        // becomes 1.798e+308, which is out of range, so agreement on refusing is tested as well.
        for (const std::string& text : {Std(d), StdScientific(d, 3)}) {
            ASSERT_EQ(engine::portable::ParseDouble(text), engine::ParseDouble(text)) << text;
            ASSERT_EQ(engine::portable::ParseFloat(text), engine::ParseFloat(text)) << text;
        }
    }
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An empty value means the text is refused. Digits may be missing on one side of the point but
    // not on both. A leading plus, spaces, hex, inf, nan, an incomplete exponent, overflow and
    // trailing text all give no number.
    const Case cases[] = {
        {"12", 12.0},  {"-0.5", -0.5}, {".25", 0.25}, {"3.", 3.0}, {"1E3", 1000.0},
        {"2e-1", 0.2}, {"", {}},       {"-", {}},     {".", {}},   {"+1", {}},
        {" 1", {}},    {"1 ", {}},     {"0x10", {}},  {"inf", {}}, {"nan", {}},
        {"1e", {}},    {"1e+", {}},    {"1e999", {}}, {"--1", {}}, {"1.2.3", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ParseDouble(c.text), c.value) << c.text;
        EXPECT_EQ(engine::portable::ParseDouble(c.text), c.value) << c.text;
    }
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the float parsers must
    // apply their own limit.
    EXPECT_EQ(engine::ParseFloat("1e39"), std::nullopt);
    EXPECT_EQ(engine::portable::ParseFloat("1e39"), std::nullopt);
}

} // namespace
