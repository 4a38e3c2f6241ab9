/*
 * Checks the translation between a save file's bytes and the sGameData snapshot. Fixture saves are
 * decoded and encoded, and the results are compared with stored JSON dumps and with the original
 * bytes. A table of edits then parses a fixture into a graph, alters it, writes it back to bytes
 * and expects DecodeSave either to report a certain error or to load it. The last tests look
 * closely at left-out members, wrapped reader errors and the bookkeeping fields written for
 * collections.
 */
#include "state/SaveCodec.h"

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"
#include "state/SaveDump.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zoo {
namespace {

using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::Primitive;
using nrbf::test::FixtureNames;
using nrbf::test::FixturePath;
using nrbf::test::ReadFile;

engine::Json FixtureDump(const std::string& name) {
    return engine::Json::Parse(engine::ReadWholeFile(FixturePath(name + ".json")));
}

class SaveFixture : public testing::TestWithParam<std::string> {};

TEST_P(SaveFixture, DecodesToTheFormattersOwnReading) {
    EXPECT_EQ(ToDumpJson(DecodeSave(ReadFile(FixturePath(GetParam() + ".bin")))), FixtureDump(GetParam()));
}

TEST_P(SaveFixture, EncodesToAStreamThatReadsBackTheSame) {
    const sGameData data = DecodeSave(ReadFile(FixturePath(GetParam() + ".bin")));
    // Compares the second decoding with the stored dump rather than with data, so something the
    // first decoding lost would also show.
    EXPECT_EQ(ToDumpJson(DecodeSave(EncodeSave(data))), FixtureDump(GetParam()));
}

// The formatter's bytes, except that a freshly built dictionary's Version is its entry count
// where the fixture's dictionaries had been modified after filling (the snapshot has no version).
TEST_P(SaveFixture, EncodesTheFormattersBytesUpToTheDictionaryVersion) {
    const auto bytes = ReadFile(FixturePath(GetParam() + ".bin"));
    const auto encoded = EncodeSave(DecodeSave(bytes));
    Graph graph = nrbf::ReadGraph(bytes);
    const auto& root = std::get<ClassObject>(graph.Get(graph.Root()));
    auto& dictionary = std::get<ClassObject>(graph.Get(root.Find("enclosures")->AsObject()));
    const auto pairs = graph.AsArray(dictionary.Find("KeyValuePairs")->AsObject())->elements.size();
    // Only Version is changed, to the number of pairs. The rest of the graph stays as the file had
    // it, so a difference elsewhere in the encoded bytes fails the test.
    dictionary.values[*dictionary.info->IndexOf("Version")] =
        Primitive::Int32(static_cast<std::int32_t>(pairs));
    EXPECT_EQ(encoded, nrbf::WriteGraph(graph));
    if (GetParam() == "new-game") {
        EXPECT_EQ(encoded, bytes);
    }
}

// gtest accepts only letters, digits and underscores in these names, so the hyphenated fixture
// names are mapped by hand. Unmatched names all become NoArrays and gtest refuses duplicates, so a
// further fixture needs a branch of its own.
INSTANTIATE_TEST_SUITE_P(Fixtures, SaveFixture, testing::ValuesIn(FixtureNames()), [](const auto& info) {
    return std::string(info.param == "new-game"     ? "NewGame"
                       : info.param == "mid-game"   ? "MidGame"
                       : info.param == "island-one" ? "IslandOne"
                                                    : "NoArrays");
});

// --- graph edits for the checks ------------------------------------------------------------------

ClassObject& ClassAt(Graph& g, nrbf::ObjectId id) {
    // The helpers below follow object ids from the root to the dictionary, its pairs, and each
    // pair's key and enclosure. They return references into the graph, so assigning through them
    // edits what WriteGraph will write. std::get throws if the id leads to another kind of object.
    return std::get<ClassObject>(g.Get(id));
}

ClassObject& Root(Graph& g) {
    return ClassAt(g, g.Root());
}

ClassObject& Dictionary(Graph& g) {
    return ClassAt(g, Root(g).Find("enclosures")->AsObject());
}

// Needs a dictionary with entries: an empty one is written without a KeyValuePairs member, and
// Find then returns null.
nrbf::ArrayObject& Pairs(Graph& g) {
    return std::get<nrbf::ArrayObject>(g.Get(Dictionary(g).Find("KeyValuePairs")->AsObject()));
}

ClassObject& Pair(Graph& g, std::size_t i) {
    return ClassAt(g, Pairs(g).elements.at(i).AsObject());
}

// The species stands twice in an entry: here as the dictionary key, and again in the enclosure's
// animalKind, which Kind returns. Both are objects that hold their number in value__, and
// DecodeSave requires them to agree.
ClassObject& Key(Graph& g, std::size_t i) {
    return ClassAt(g, Pair(g, i).Find("key")->AsObject());
}

ClassObject& Enclosure(Graph& g, std::size_t i) {
    return ClassAt(g, Pair(g, i).Find("value")->AsObject());
}

ClassObject& Kind(Graph& g, std::size_t i) {
    return ClassAt(g, Enclosure(g, i).Find("animalKind")->AsObject());
}

ClassObject& Set(Graph& g, std::size_t i) {
    return ClassAt(g, Enclosure(g, i).Find("enclosedAnimals")->AsObject());
}

nrbf::ArrayObject& MemberArray(Graph& g, ClassObject& owner, std::string_view member) {
    return std::get<nrbf::ArrayObject>(g.Get(owner.Find(member)->AsObject()));
}

// Changes the value alone and leaves the declared member type as it is; Retype changes both. The
// member must exist, since the result of IndexOf is dereferenced.
void SetValue(ClassObject& object, std::string_view member, nrbf::Value value) {
    object.values.at(*object.info->IndexOf(member)) = std::move(value);
}

// Gives one object a class info of its own, changed by edit.
void EditInfo(ClassObject& object, const std::function<void(nrbf::ClassInfo&)>& edit) {
    // Edits a copy, because info is a shared pointer and several objects of one class may point to
    // the same ClassInfo; changing it in place would change them too.
    auto info = std::make_shared<nrbf::ClassInfo>(*object.info);
    edit(*info);
    object.info = std::move(info);
}

void Retype(ClassObject& object, std::string_view member, nrbf::TypeInfo type, nrbf::Value value) {
    EditInfo(object, [&](nrbf::ClassInfo& info) { info.members[*info.IndexOf(member)].type = type; });
    SetValue(object, member, std::move(value));
}

// Member descriptions and values are parallel lists, so both must lose the same position: dropping
// b from a, b, c has to leave c with c's value. The index is read first, while the info still
// lists the member.
void Drop(ClassObject& object, std::string_view member) {
    const auto index = *object.info->IndexOf(member);
    EditInfo(object, [&](nrbf::ClassInfo& info) {
        info.members.erase(info.members.begin() + static_cast<long>(index));
    });
    object.values.erase(object.values.begin() + static_cast<long>(index));
}

void Rename(ClassObject& object, std::string name) {
    EditInfo(object, [&](nrbf::ClassInfo& info) { info.name = std::move(name); });
}

nrbf::ObjectId IntArray(Graph& g, std::vector<std::int32_t> values) {
    nrbf::ArrayObject array;
    array.elementType = nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32);
    for (const auto v : values) {
        array.elements.emplace_back(Primitive::Int32(v));
    }
    return g.Add(std::move(array));
}

// Continues the search behind the inserted text, so a replacement that contains the searched text
// is not replaced again: "a" to "aa" turns "aba" into "aabaa" and stops.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every library name and every type name that embeds one, as if another assembly had written it.
void RenameLibraries(Graph& g) {
    const auto fix = [](std::string& text) {
        ReplaceAll(text, SaveLibraryName,
                   "Zoo.Isles.Save, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null");
        ReplaceAll(text, "System.Core, Version=4.0.0.0", "System.Collections, Version=8.0.0.0");
        ReplaceAll(text, "mscorlib, Version=4.0.0.0", "System.Private.CoreLib, Version=8.0.0.0");
    };
    for (std::size_t i = 0; i < g.Size(); ++i) {
        auto* object = std::get_if<ClassObject>(&g.Get(nrbf::ObjectId{static_cast<std::uint32_t>(i)}));
        if (!object) {
            continue;
        }
        EditInfo(*object, [&](nrbf::ClassInfo& info) {
            fix(info.name);
            fix(info.libraryName);
            for (auto& member : info.members) {
                fix(member.type.className);
                fix(member.type.libraryName);
            }
        });
    }
}

// One row of the table: apply changes the parsed graph of the named fixture, and error is a part
// of the expected message, so a row may leave out the rest of it.
struct Edit {
    const char* name;
    const char* fixture;
    std::function<void(Graph&)> apply;
    const char* error; // nullptr: the edited stream must still load
};

void PrintTo(const Edit& edit, std::ostream* os) {
    *os << edit.name;
}

// Indexes into enclosures count entries in stream order and reappear in the path at the front of
// most expected messages. The messages also show the species numbers used here: 0 is Zebra and 13,
// the highest, is Tiger, so 14 and -1 lie just outside.
std::vector<Edit> Edits() {
    return {
        {"species number 14", "new-game",
         [](Graph& g) { SetValue(Key(g, 2), "value__", Primitive::Int32(14)); },
         "enclosures[2].key: species number 14 is not an AnimalKind (0-13)"},
        {"negative species number", "new-game",
         [](Graph& g) { SetValue(Kind(g, 0), "value__", Primitive::Int32(-1)); },
         "enclosures[0].value.animalKind: species number -1"},
        {"slot index beyond the capacity", "mid-game",
         [](Graph& g) { MemberArray(g, Set(g, 0), "Elements").elements[2] = Primitive::Int32(5); },
         "enclosures[0].value.enclosedAnimals: slot 5 is outside 0-2 (capacity 3)"},
        {"slot listed twice", "mid-game",
         [](Graph& g) { MemberArray(g, Set(g, 0), "Elements").elements[2] = Primitive::Int32(0); },
         "enclosures[0].value.enclosedAnimals: slot 0 is listed twice"},
        {"absurd capacity", "new-game",
         [](Graph& g) { SetValue(Enclosure(g, 1), "maxNumAnimals", Primitive::Int32(1000000)); },
         "enclosures[1].value.maxNumAnimals: capacity 1000000 is outside 1-64"},
        {"zero capacity", "new-game",
         [](Graph& g) { SetValue(Enclosure(g, 1), "maxNumAnimals", Primitive::Int32(0)); },
         "capacity 0 is outside 1-64"},
        {"absurd array length", "new-game",
         [](Graph& g) {
             auto& times = MemberArray(g, Enclosure(g, 3), "animalLifeExpiration").elements;
             const nrbf::Value first = times.front();
             times.resize(100000, first);
         },
         "enclosures[3].value.animalLifeExpiration: 100000 elements, more than the 64 an enclosure may hold"},
        {"flags shorter than the capacity", "new-game",
         [](Graph& g) { MemberArray(g, Enclosure(g, 0), "deadAnimalTrackSent").elements.pop_back(); },
         "enclosures[0].value.deadAnimalTrackSent: only 2 elements for a capacity of 3"},
        {"flags of the wrong element type", "new-game",
         [](Graph& g) {
             // Three elements match the capacity of 3, so the length is right and the element type
             // is what gets refused.
             SetValue(Enclosure(g, 0), "deadAnimalTrackSent", IntArray(g, {0, 0, 0}));
         },
         "enclosures[0].value.deadAnimalTrackSent: expected an array of Boolean, found an array of Primitive "
         "Int32"},
        {"root of another type", "new-game", [](Graph& g) { Rename(Root(g), "sGameDataV2"); },
         "the save file's root is a sGameDataV2, not an sGameData"},
        {"enclosure of another type", "new-game", [](Graph& g) { Rename(Enclosure(g, 0), "SEnclosureData"); },
         "enclosures[0].value: expected an sEnclosureData, found a SEnclosureData"},
        {"member of another primitive type", "new-game",
         [](Graph& g) {
             Retype(Root(g), "remainingBoxes", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int64),
                    Primitive::Int64(25));
         },
         "remainingBoxes: member type Primitive Int64, expected Primitive Int32"},
        {"unknown member of a key/value pair", "new-game",
         [](Graph& g) {
             auto& e = Pair(g, 0);
             // The new member also needs a value, added below, to keep the two lists equally long.
             // EditInfo confines the extra member to pair 0, the one the message names.
             EditInfo(e, [](nrbf::ClassInfo& info) {
                 info.members.push_back({"extra", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)});
             });
             e.values.emplace_back(Primitive::Int32(1));
         },
         "enclosures[0].extra: an unknown member of System.Collections.Generic.KeyValuePair"},
        {"key that is not its entry's species", "new-game",
         [](Graph& g) { SetValue(Kind(g, 0), "value__", Primitive::Int32(13)); },
         "enclosures[0].value.animalKind: Tiger in the entry of Zebra"},
        {"species with two entries", "new-game",
         [](Graph& g) {
             // Key and kind both become 0, so entry 1 agrees with itself and what remains to
             // refuse is the clash with entry 0, which is already Zebra.
             SetValue(Key(g, 1), "value__", Primitive::Int32(0));
             SetValue(Kind(g, 1), "value__", Primitive::Int32(0));
         },
         "enclosures[1].key: Zebra has a second entry"},
        {"dictionary of other types", "new-game",
         [](Graph& g) {
             Rename(Dictionary(g),
                    "System.Collections.Generic.Dictionary`2[[System.Int32, mscorlib],[sEnclosureData, "
                    "ZooSave]]");
         },
         "enclosures: expected a Dictionary from AnimalKind to sEnclosureData"},
        {"enclosures referring back to the root", "new-game",
         [](Graph& g) { SetValue(Root(g), "enclosures", g.Root()); },
         "enclosures: expected a Dictionary from AnimalKind to sEnclosureData, found a sGameData"},
        {"pairs referring back to the dictionary", "new-game",
         [](Graph& g) { SetValue(Dictionary(g), "KeyValuePairs", Root(g).Find("enclosures")->AsObject()); },
         "enclosures.KeyValuePairs: expected an array of key/value pairs, found a System.Collections"},
        {"a null entry", "new-game", [](Graph& g) { Pairs(g).elements[4] = nrbf::Value(); },
         "enclosures[4]: expected a key/value pair, found null"},
        // What the game tolerates.
        {"entries in another order", "mid-game", [](Graph& g) { std::ranges::reverse(Pairs(g).elements); },
         nullptr},
        {"other library names", "mid-game", RenameLibraries, nullptr},
        {"another comparer", "new-game",
         [](Graph& g) { Rename(ClassAt(g, Dictionary(g).Find("Comparer")->AsObject()), "MyComparer"); },
         nullptr},
        {"members left out", "mid-game",
         [](Graph& g) {
             Drop(Enclosure(g, 0), "animalLifeExpiration");
             Drop(Enclosure(g, 0), "enclosedAnimals");
             Drop(Root(g), "foodCount");
         },
         nullptr},
    };
}

class SaveCheck : public testing::TestWithParam<Edit> {};

TEST_P(SaveCheck, RejectsWhatTheGameCannotLoad) {
    const Edit& edit = GetParam();
    Graph graph = nrbf::ReadGraph(ReadFile(FixturePath(std::string(edit.fixture) + ".bin")));
    edit.apply(graph);
    const auto bytes = nrbf::WriteGraph(graph);
    if (!edit.error) {
        EXPECT_NO_THROW(DecodeSave(bytes));
        return;
    }
    // FAIL returns from the test, so passing needs a SaveFormatError; an exception of another type
    // is not caught here and gtest reports it as a failure.
    try {
        DecodeSave(bytes);
        FAIL() << "no error for " << edit.name;
    } catch (const SaveFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(edit.error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Save, SaveCheck, testing::ValuesIn(Edits()), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        // "a null entry" becomes a_null_entry, so two edits must not differ in punctuation alone.
        // The cast is needed because isalnum is undefined for negative char values.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(SaveCodec, ReadsTheToleratedEditsAsTheGameWould) {
    Graph graph = nrbf::ReadGraph(ReadFile(FixturePath("mid-game.bin")));
    // Reversing comes first, because the drops below count in the new order: of 13 entries, Zebra
    // moves from index 0 to 12.
    std::ranges::reverse(Pairs(graph).elements);
    Drop(Enclosure(graph, 12), "animalLifeExpiration"); // Zebra, now last
    Drop(Enclosure(graph, 12), "enclosedAnimals");
    Drop(Root(graph), "foodCount");
    const sGameData data = DecodeSave(nrbf::WriteGraph(graph));
    ASSERT_EQ(data.enclosures.size(), 13u);
    EXPECT_EQ(data.enclosures.front().first, AnimalKind::Turtle); // stream order is kept
    const auto& zebra = data.enclosures.back().second;
    EXPECT_EQ(zebra.animalKind, AnimalKind::Zebra);
    // Each left-out member has its own default: no value for the expirations, an empty set for the
    // animals, 0 for the food. The members that stayed keep the fixture's values.
    EXPECT_FALSE(zebra.animalLifeExpiration.has_value());
    EXPECT_TRUE(zebra.enclosedAnimals.empty());
    EXPECT_EQ(zebra.deadAnimalTrackSent, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(data.foodCount, 0);
    EXPECT_EQ(data.remainingBoxes, 17);
}

TEST(SaveCodec, ABrokenStreamIsASaveFormatErrorWrappingTheReadersError) {
    const auto bytes = ReadFile(FixturePath("mid-game.bin"));
    // Cuts at 0, 7, 14 and so on, each shorter than the file, so empty input is covered and no cut
    // is the whole stream.
    for (std::size_t size = 0; size < bytes.size(); size += 7) {
        try {
            DecodeSave(std::span(bytes.data(), size));
            FAIL() << "cut at " << size;
        } catch (const SaveFormatError& e) {
            const auto messages = ErrorMessages(e);
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0], "the save file is not a readable MS-NRBF stream");
            // With start position 0, rfind can match only at the front, which makes this a prefix
            // test.
            EXPECT_EQ(messages[1].rfind("offset ", 0), 0u) << messages[1];
        }
    }
}

TEST(SaveCodec, WritesCollectionsAsAFreshlyFilledDotNetCollection) {
    sGameData data;
    data.rewardOnTime = engine::DateTime(5, engine::DateTimeKind::Local);
    const auto noEntries = nrbf::ReadGraph(EncodeSave(data));
    const auto* dictionary =
        noEntries.AsClass(noEntries.AsClass(noEntries.Root())->Find("enclosures")->AsObject());
    EXPECT_EQ(dictionary->Find("HashSize")->AsPrimitive().AsInt32(), 0);
    // An empty dictionary has no buckets, so HashSize is 0 and the pairs member is left out
    // altogether rather than written as null.
    EXPECT_EQ(dictionary->Find("KeyValuePairs"), nullptr);

    sEnclosureData e;
    e.animalKind = AnimalKind::Goat;
    e.maxNumAnimals = 9;
    e.enclosedAnimals = {0, 2, 3, 5, 8};
    data.enclosures = {{AnimalKind::Goat, e}};
    const auto graph = nrbf::ReadGraph(EncodeSave(data));
    const auto* dict = graph.AsClass(graph.AsClass(graph.Root())->Find("enclosures")->AsObject());
    // The first entry counts as one change and allocates the smallest table, 3 buckets.
    EXPECT_EQ(dict->Find("Version")->AsPrimitive().AsInt32(), 1);
    EXPECT_EQ(dict->Find("HashSize")->AsPrimitive().AsInt32(), 3);
    const auto* pair =
        graph.AsClass(graph.AsArray(dict->Find("KeyValuePairs")->AsObject())->elements[0].AsObject());
    const auto* set =
        graph.AsClass(graph.AsClass(pair->Find("value")->AsObject())->Find("enclosedAnimals")->AsObject());
    // Five slots added one by one make five changes. The capacity comes from growth, not from
    // maxNumAnimals: doubling 3 gives 6, and the next prime is 7, which still holds the fifth
    // slot.
    EXPECT_EQ(set->Find("Version")->AsPrimitive().AsInt32(), 5);
    EXPECT_EQ(set->Find("Capacity")->AsPrimitive().AsInt32(), 7); // 3, then 7 when the fourth is added

    const sGameData back = DecodeSave(EncodeSave(data));
    EXPECT_EQ(back.rewardOnTime.Kind(), engine::DateTimeKind::Local);
    EXPECT_EQ(back.rewardOnTime.Ticks(), 5);
    EXPECT_EQ(ToDumpJson(back), ToDumpJson(data));
}

} // namespace
} // namespace zoo
