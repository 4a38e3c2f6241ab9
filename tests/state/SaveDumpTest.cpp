/*
 * Tests the JSON dump of a save in both directions. Binary fixtures are decoded and printed for
 * comparison with stored text, and stored dumps are parsed, turned into sGameData and printed
 * again. The failure half takes the new-game dump, swaps one piece of text and checks the full
 * error message, including the path to the field. Those cases need the replaced text to exist in
 * the fixture, and the first occurrence is the one changed.
 */
#include "state/SaveDump.h"

#include "engine/base/AtomicFile.h"
#include "nrbf/StreamBuilder.h"
#include "state/SaveCodec.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace zoo {
namespace {

using nrbf::test::FixturePath;
using nrbf::test::ReadFile;

TEST(SaveDump, PrintsTheFixturesDumpsTextForText) {
    for (const auto& name : nrbf::test::FixtureNames()) {
        const sGameData data = DecodeSave(ReadFile(FixturePath(name + ".bin")));
        // Dump ends without a newline while the stored file has one, so it is added here. The
        // comparison is of text, which makes spacing and field order count too.
        EXPECT_EQ(ToDumpJson(data).Dump(engine::JsonFormat::Spaced) + "\n",
                  engine::ReadWholeFile(FixturePath(name + ".json")))
            << name;
    }
}

TEST(SaveDump, ReadsBackWhatItPrints) {
    for (const auto& name : nrbf::test::FixtureNames()) {
        const engine::Json dump = engine::Json::Parse(engine::ReadWholeFile(FixturePath(name + ".json")));
        // The stored dump is itself the expected value, so a field that FromDumpJson dropped or
        // altered would show up as a difference.
        EXPECT_EQ(ToDumpJson(FromDumpJson(dump)), dump) << name;
    }
}

TEST(SaveDump, AcceptsArraysLeftOut) {
    const std::string text = engine::ReadWholeFile(FixturePath("no-arrays.json"));
    std::string shorter = text;
    const std::string nulls = R"(, "animalLifeExpiration": null, "deadAnimalTrackSent": null)";
    // If the fixture no longer held this text, find would return npos and erase would throw
    // std::out_of_range, so the test cannot pass on an unshortened dump.
    shorter.erase(shorter.find(nulls), nulls.size());
    const sGameData data = FromDumpJson(engine::Json::Parse(shorter));
    EXPECT_FALSE(data.enclosures.front().second.animalLifeExpiration.has_value());
    // The result equals the dump with the nulls still in it: an absent array and a null one both
    // become an empty optional, which prints as null.
    EXPECT_EQ(ToDumpJson(data), engine::Json::Parse(text));
}

TEST(SaveDump, RefusesADocumentThatIsNotAnObject) {
    try {
        FromDumpJson(engine::Json::Parse("[]"));
        FAIL();
    } catch (const SaveFormatError& e) {
        EXPECT_STREQ(e.what(), "the dump: expected an object, found an array");
    }
}

struct BadDump {
    const char* name;
    const char* from; // the first occurrence in the new-game dump...
    const char* to;   // ...is replaced by this
    const char* error;
};

void PrintTo(const BadDump& bad, std::ostream* os) {
    *os << bad.name;
}

class SaveDumpError : public testing::TestWithParam<BadDump> {};

TEST_P(SaveDumpError, NamesTheField) {
    const BadDump& bad = GetParam();
    std::string text = engine::ReadWholeFile(FixturePath("new-game.json"));
    // Without this check a stale pattern would reach replace as npos and end in an exception that
    // doesn't say which text was missing.
    const auto at = text.find(bad.from);
    ASSERT_NE(at, std::string::npos) << bad.from;
    // An empty replacement deletes the text, which is how the missing field case is made.
    text.replace(at, std::string(bad.from).size(), bad.to);
    try {
        FromDumpJson(engine::Json::Parse(text));
        FAIL() << "no error for " << bad.name;
    } catch (const SaveFormatError& e) {
        EXPECT_EQ(std::string(e.what()), bad.error);
    }
}

// The index in a message follows from where the text sits. Tiger is the second entry, hence
// enclosures[1], while putting 7 before the Zebra entry makes the number itself enclosures[0].
// 4294967296 is 2^32, one more than even an unsigned 32-bit value can hold.
INSTANTIATE_TEST_SUITE_P(
    SaveDump, SaveDumpError,
    testing::Values(
        BadDump{"string for an integer", R"("maxNumAnimals": 3)", R"("maxNumAnimals": "3")",
                "enclosures[0].value.maxNumAnimals: expected an integer, found a string"},
        BadDump{"integer beyond 32 bits", R"("remainingBoxes": 25)", R"("remainingBoxes": 4294967296)",
                "remainingBoxes: 4294967296 does not fit in 32 bits"},
        BadDump{"unknown species", R"("key": "Tiger")", R"("key": "Tigre")",
                "enclosures[1].key: \"Tigre\" is not an AnimalKind"},
        BadDump{"unknown field", R"("foodCount": 0)", R"("foodCount": 0, "gems": 3)", "gems: unknown field"},
        BadDump{"missing field", R"("tutorialStep": 0, )", "", "tutorialStep: missing field"},
        BadDump{"bad date kind", R"("kind": "Utc")", R"("kind": "UTC")",
                "enclosures[0].value.animalLifeExpiration[0].kind: \"UTC\" is not Unspecified, Utc, Local or "
                "LocalAmbiguousDst"},
        BadDump{"negative ticks", R"("ticks": 0)", R"("ticks": -1)",
                "rewardOnTime.ticks: -1 is outside 0-3155378975999999999"},
        BadDump{"date as a number", R"("fillUpTime": {"ticks": 0, "kind": "Unspecified"})",
                R"("fillUpTime": 0)", "fillUpTime: expected an object, found an integer"},
        BadDump{"slot listed twice", R"("enclosedAnimals": [])", R"("enclosedAnimals": [1, 1])",
                "enclosures[0].value.enclosedAnimals[1]: slot 1 is listed twice"},
        BadDump{"species number not as the dump writes it", R"("key": "Tiger")", R"("key": "014")",
                "enclosures[1].key: \"014\" is not an AnimalKind"},
        BadDump{"key that is not its entry's species", R"("key": "Zebra")", R"("key": "Hippo")",
                "enclosures[0].value.animalKind: Zebra in the entry of Hippo"},
        BadDump{"entry not an object", R"({"key": "Zebra")", R"(7, {"key": "Zebra")",
                "enclosures[0]: expected an object, found an integer"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            // Test names may hold only letters, digits and underscores, so "string for an integer"
            // becomes string_for_an_integer. The cast is needed because isalnum is undefined for
            // negative char values.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace
} // namespace zoo
