/*
 * Parses small JSON texts, dumps trees back to text and compares the values, the output and the
 * error messages with literals. A text goes through Json::Parse into a tree, which is read with
 * Get, At and the As accessors or written again by Dump, so the reader and the writer check each
 * other. Failures arrive as JsonError, and its message, line and column are part of what is pinned
 * down here. The tests share no state and can run in any order.
 */
#include "engine/base/Json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>

using engine::Json;
using engine::JsonError;
using engine::JsonFormat;

TEST(Json, KeepsIntegersExactAndKeyOrder) {
    const Json j =
        Json::Parse(R"({"z": 9223372036854775807, "a": -9223372036854775808, "t": 639333576000000000,
                                   "d": 2.5, "e": 1e3, "big": 18446744073709551616})");
    // The two ends of the 64-bit range would be rounded if the parser went through a double, which
    // holds 53 significant bits.
    EXPECT_EQ(j.Get("z").AsInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(j.Get("a").AsInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(j.Get("t").AsInt(), 639333576000000000);
    EXPECT_TRUE(j.Get("d").GetType() == Json::Type::Double);
    EXPECT_EQ(j.Get("e").AsDouble(), 1000.0);
    // The spelling decides the type: 1e3 is a whole number but has an exponent, so it becomes a
    // double and is dumped as 1000.0, which reads back as a double too.
    EXPECT_FALSE(j.Get("e").IsInt());
    EXPECT_FALSE(j.Get("big").IsInt()); // beyond 64 bits: kept as a double
    // "z" stays in front although "a" sorts before it, so members keep the order of the text.
    EXPECT_EQ(j.AsObject().front().first, "z");
    EXPECT_EQ(
        j.Dump(),
        R"({"z":9223372036854775807,"a":-9223372036854775808,"t":639333576000000000,"d":2.5,"e":1000.0,"big":18446744073709551616.0})");
}

TEST(Json, RoundTripsEveryKindInEveryFormat) {
    const std::string text =
        R"({"null": null, "bools": [true, false], "n": -12, "x": 0.1, "s": "tab\t\"q\" \\ \u00e9 \ud83d\ude00 \u0001", "empty": {}, "none": [], "nested": {"a": [1, {"b": "c"}]}})";
    const Json j = Json::Parse(text);
    EXPECT_EQ(j.Dump(JsonFormat::Spaced),
              R"({"null": null, "bools": [true, false], "n": -12, "x": 0.1, "s": "tab\t\"q\" \\ )"
              "\xC3\xA9 \xF0\x9F\x98\x80 "
              R"(\u0001", "empty": {}, "none": [], "nested": {"a": [1, {"b": "c"}]}})");
    for (const auto format : {JsonFormat::Compact, JsonFormat::Spaced, JsonFormat::Pretty}) {
        EXPECT_EQ(Json::Parse(j.Dump(format)), j);
    }
    EXPECT_EQ(Json::Parse(R"({"a": [1, 2]})").Dump(JsonFormat::Pretty),
              "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
}

// A byte that is not UTF-8 is written as U+FFFD, or refused when asked: never as text Parse refuses.
TEST(Json, DumpWritesOnlyWhatParseReads) {
    const std::string Replacement = "\xEF\xBF\xBD";
    // Each pair holds the stored bytes and what must be read back. One U+FFFD is written per bad
    // byte, not per broken sequence: the cut-off E2 82 gives two and the encoded surrogate ED A0
    // 80 gives three. After C3 the "(" survives, as it is no continuation byte. "a\xFF" and "b"
    // are separate literals because b is a hex digit and would join the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"a\xFF"
         "b",
         "a" + Replacement + "b"},
        {"\xC3(", Replacement + "("},
        {"ok\xE2\x82", "ok" + Replacement + Replacement},
        {"\xC0\xAF", Replacement + Replacement},
        {"\xED\xA0\x80", Replacement + Replacement + Replacement},
        {"\xF4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},
        {Replacement + "\xC3\xA9", Replacement + "\xC3\xA9"}, // valid text is kept as it is
    };
    for (const auto& [stored, readBack] : cases) {
        // The same text is used as key and as value, so both places where a string is written are
        // covered.
        const Json document(Json::Object{{stored, Json(stored)}});
        for (const auto format : {JsonFormat::Compact, JsonFormat::Spaced, JsonFormat::Pretty}) {
            Json parsed;
            ASSERT_NO_THROW(parsed = Json::Parse(document.Dump(format))) << document.Dump(format);
            EXPECT_EQ(parsed, Json(Json::Object{{readBack, Json(readBack)}})) << document.Dump(format);
        }
    }
    EXPECT_EQ(Json("\xF0\x9F\xA6\x93\xFF").Dump(), "\"\xF0\x9F\xA6\x93\\ufffd\"");
    EXPECT_EQ(Json("del\x7F").Dump(), R"("del\u007f")");
}

TEST(Json, DumpRefusesTextThatIsNotUtf8WhenAskedNamingTheString) {
    // Returns the error text, or "no error" when nothing is thrown, so a missing exception shows
    // up as a plain mismatch in the comparison.
    const auto message = [](const Json& document) {
        try {
            document.Dump(JsonFormat::Pretty, engine::InvalidUtf8::Refuse);
        } catch (const JsonError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(Json(Json::Object{{"names", Json(Json::Array{Json("ok"), Json("a\xFF"
                                                                                    "b")})}})),
              R"(the string "a\xFFb" is not UTF-8 at byte 1)");
    // Keys are checked like values. The offset counts from zero: the lead byte C3 follows the
    // three letters of "key", so it is byte 3.
    EXPECT_EQ(message(Json(Json::Object{{"key\xC3", Json(1)}})),
              R"(the string "key\xC3" is not UTF-8 at byte 3)");
    // A long string is quoted up to 60 characters and then cut with "...", but the offset still
    // refers to the whole string, hence byte 70.
    EXPECT_EQ(message(Json(std::string(70, 'x') + "\xFF")),
              "the string \"" + std::string(60, 'x') + "...\" is not UTF-8 at byte 70");
    EXPECT_EQ(Json("\xC3\xA9").Dump(JsonFormat::Compact, engine::InvalidUtf8::Refuse), "\"\xC3\xA9\"");
}

TEST(Json, ComparesAsJsonValues) {
    // Member order does not matter in an object, and 1 equals 1.0 although one is stored as an
    // integer and the other as a double.
    EXPECT_EQ(Json::Parse(R"({"a": 1, "b": [true]})"), Json::Parse(R"({"b": [true], "a": 1.0})"));
    EXPECT_FALSE(Json::Parse(R"({"a": 1})") == Json::Parse(R"({"a": 2})"));
    EXPECT_FALSE(Json::Parse("[1, 2]") == Json::Parse("[2, 1]"));
    // 9007199254740993 is 2^53 + 1, which no double can hold. Converting the integer to double
    // before comparing would round it to 9007199254740992 and make these two equal.
    EXPECT_FALSE(Json::Parse("9007199254740993") == Json::Parse("9007199254740992.0"));
    EXPECT_FALSE(Json::Parse("null") == Json::Parse("false"));
}

TEST(Json, BuildsDocuments) {
    Json j = Json::MakeObject();
    j.Set("n", 1);
    // Set hands back the stored member, so Push fills the array inside the document and not a copy
    // of it.
    j.Set("list", Json::MakeArray()).Push("x");
    j.Set("n", 2); // replaces, keeps the position
    EXPECT_EQ(j.Dump(), R"({"n":2,"list":["x"]})");
    EXPECT_EQ(j.Size(), 2u);
    EXPECT_EQ(j.Get("list").At(0).AsString(), "x");
    EXPECT_EQ(j.Find("missing"), nullptr);
    // JSON has no spelling for NaN, so this must throw instead of producing text that Parse would
    // refuse.
    EXPECT_THROW(Json(std::nan("")).Dump(), JsonError);
}

TEST(Json, AccessorsNameWhatTheyFound) {
    const Json j = Json::Parse(R"({"s": "text", "list": [1]})");
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const JsonError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { j.Get("s").AsInt(); }), "expected an integer, found a string");
    EXPECT_EQ(message([&] { j.Get("missing"); }), "missing key \"missing\"");
    EXPECT_EQ(message([&] { j.Get("list").At(3); }), "index 3 beyond the array's 1 elements");
    EXPECT_EQ(message([&] { j.Get("list").AsObject(); }), "expected an object, found an array");
    // A double is called "a number" in the message, which tells it apart from the integer that was
    // asked for.
    EXPECT_EQ(message([&] { Json(2.5).AsInt(); }), "expected an integer, found a number");
}

// One malformed text with the 1-based position its error must carry and a fragment of the expected
// message.
struct BadJson {
    const char* text;
    int line;
    int column;
    const char* message;
};

class JsonParseError : public testing::TestWithParam<BadJson> {};

TEST_P(JsonParseError, NamesLineAndColumn) {
    const BadJson& bad = GetParam();
    try {
        Json::Parse(bad.text);
        FAIL() << "no error for " << bad.text;
    } catch (const JsonError& e) {
        EXPECT_EQ(e.Line(), bad.line) << e.what();
        EXPECT_EQ(e.Column(), bad.column) << e.what();
        EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
        // rfind with start position 0 can match at index 0 alone, so this checks that the message
        // begins with the line and column.
        EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(bad.line) + ", column ", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Json, JsonParseError,
    testing::Values(
        BadJson{"", 1, 1, "expected a value"}, BadJson{"{\n  \"a\": 1,\n}", 3, 1, "expected a string key"},
        BadJson{"[1, 2,]", 1, 7, "expected a value"}, BadJson{"[1 2]", 1, 4, "',' or ']'"},
        BadJson{"{\"a\" 1}", 1, 6, "':'"}, BadJson{"{\"a\": 1, \"a\": 2}", 1, 10, "duplicate key \"a\""},
        BadJson{"01", 1, 1, "leading zero"}, BadJson{"-", 1, 2, "expected a digit"},
        BadJson{"1.", 1, 3, "after the decimal point"}, BadJson{"1e", 1, 3, "exponent"},
        BadJson{"1e999", 1, 1, "out of range"}, BadJson{"\"abc", 1, 5, "unterminated string"},
        BadJson{"\"a\tb\"", 1, 3, "control character"}, BadJson{"\"\\x\"", 1, 2, "invalid escape"},
        BadJson{"\"\\ud800\"", 1, 2, "unpaired surrogate"},
        BadJson{"\"\\udc00\"", 1, 2, "unpaired surrogate"}, BadJson{"\"\\u12g4\"", 1, 6, "hex digits"},
        BadJson{"\"\xC3\xA9\xFF\"", 1, 3, "invalid UTF-8"},
        BadJson{"\"\xED\xA0\x80\"", 1, 2, "invalid UTF-8"}, BadJson{"tru", 1, 1, "expected a value"},
        BadJson{"{} x", 1, 4, "unexpected text after the document"},
        BadJson{"// comment\n1", 1, 1, "expected a value"}));

TEST(Json, RefusesNestingBeyondItsLimit) {
    EXPECT_NO_THROW(Json::Parse(std::string(500, '[') + std::string(500, ']')));
    try {
        // The arrays are never closed, so the depth limit has to end the parse long before the
        // missing brackets could be reported.
        Json::Parse(std::string(100000, '['));
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("nested more than 512"), std::string::npos);
    }
}

TEST(Json, FindsADuplicateAmongAHundredThousandKeys) {
    // A scan of the members for every key is quadratic: this object would take minutes.
    std::string text = "{";
    for (int i = 0; i < 100000; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    // The last comma is cut off here to make a valid object. The text itself keeps its comma, so
    // the repeated key can be appended below.
    const std::string unique = text.substr(0, text.size() - 1) + "}";
    EXPECT_EQ(Json::Parse(unique).AsObject().size(), 100000U);
    try {
        Json::Parse(text + "\"k99999\":0}");
        ADD_FAILURE() << "the duplicate was not found";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("duplicate key \"k99999\""), std::string::npos) << e.what();
    }
}

namespace {

// A line still being written (no line break yet) is not read; a bad whole line is an error.
TEST(Json, ParseLinesReadsEveryWholeLine) {
    // The third piece is broken JSON, but it has no line break after it and is left out without an
    // error.
    const std::vector<engine::Json> lines = engine::Json::ParseLines("{\"a\":1}\n[2]\n{\"b\":");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].Get("a").AsInt(), 1);
    EXPECT_TRUE(lines[1].IsArray());
    EXPECT_TRUE(engine::Json::ParseLines("").empty());
    // Here the lone "{" does end with a line break, so it counts as whole and the call throws
    // although the first line was good.
    EXPECT_THROW(engine::Json::ParseLines("{}\n{\n"), engine::JsonError);
}

} // namespace
