/*
 * Tests the save codec against recorded .NET streams: a fixture is decoded, encoded and decoded
 * again, and the results are compared as JSON dumps or as exact bytes. Small helpers walk a parsed
 * graph from the root through the dictionary's pairs to one enclosure, and change, drop or retype
 * members there. The table of edits applies them, writes the graph back to bytes and decodes
 * those, expecting either part of an error message or a successful load with certain values. The
 * remaining tests cover truncated streams, the direct reader for the encoder's own output, and the
 * collection sizes and versions that the encoder writes.
 */
#include "state/SaveCodec.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"
#include "state/OwnSaveReader.h"
#include "state/SaveDump.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace zoo {
namespace {

using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::Primitive;
using nrbf::test::FixtureNames;
using nrbf::test::FixturePath;
using nrbf::test::ReadFile;

// Each fixture is a pair of files with one base name: the .bin stream and the .json with the
// values expected from it.
engine::Json FixtureDump(const std::string& name) {
    return engine::Json::Parse(engine::ReadWholeFile(FixturePath(name + ".json")));
}

// The parameter is a fixture's base name without extension; the tests add ".bin" themselves and
// FixtureDump adds ".json".
class SaveFixture : public testing::TestWithParam<std::string> {};

TEST_P(SaveFixture, DecodesToTheFormattersOwnReading) {
    EXPECT_EQ(ToDumpJson(DecodeSave(ReadFile(FixturePath(GetParam() + ".bin")))), FixtureDump(GetParam()));
}

// The second decoding is held against the recorded dump and not against `data`, so a value lost in
// either direction shows up.
TEST_P(SaveFixture, EncodesToAStreamThatReadsBackTheSame) {
    const sGameData data = DecodeSave(ReadFile(FixturePath(GetParam() + ".bin")));
    EXPECT_EQ(ToDumpJson(DecodeSave(EncodeSave(data))), FixtureDump(GetParam()));
}

// The formatter's bytes, except that a freshly built dictionary's Version is its entry count
// where the fixture's dictionaries had been modified after filling (the snapshot has no version).
TEST_P(SaveFixture, EncodesTheFormattersBytesUpToTheDictionaryVersion) {
    const auto bytes = ReadFile(FixturePath(GetParam() + ".bin"));
    const auto encoded = EncodeSave(DecodeSave(bytes));
    Graph graph = nrbf::ReadGraph(bytes);
    const auto& root = std::get<ClassObject>(graph.Get(graph.Root()));
    // A reference into the graph, not a copy: the Version set through it below has to be part of
    // what WriteGraph writes.
    auto& dictionary = std::get<ClassObject>(graph.Get(root.Find("enclosures")->AsObject()));
    const auto pairs = graph.AsArray(dictionary.Find("KeyValuePairs")->AsObject())->elements.size();
    dictionary.values[*dictionary.info->IndexOf("Version")] =
        Primitive::Int32(static_cast<std::int32_t>(pairs));
    EXPECT_EQ(encoded, nrbf::WriteGraph(graph));
    // In this fixture the dictionary's Version already equals its entry count, so the patch above
    // changes nothing and the encoder must give the original bytes exactly.
    if (GetParam() == "new-game") {
        EXPECT_EQ(encoded, bytes);
    }
}

// GoogleTest allows no dashes in test names, hence the mapping. A name missing from it falls
// through to "NoArrays", so a further fixture needs its own branch, or two tests would get the
// same name.
INSTANTIATE_TEST_SUITE_P(Fixtures, SaveFixture, testing::ValuesIn(FixtureNames()), [](const auto& info) {
    return std::string(info.param == "new-game"     ? "NewGame"
                       : info.param == "mid-game"   ? "MidGame"
                       : info.param == "island-one" ? "IslandOne"
                                                    : "NoArrays");
});

// --- graph edits for the checks ------------------------------------------------------------------

ClassObject& ClassAt(Graph& g, nrbf::ObjectId id) {
    // std::get throws if the id leads to a string or an array, so a wrong path ends the test
    // instead of editing something else.
    return std::get<ClassObject>(g.Get(id));
}

ClassObject& Root(Graph& g) {
    return ClassAt(g, g.Root());
}

// The reference is followed again on each call, so once an edit has redirected "enclosures" this
// no longer leads to the original dictionary.
ClassObject& Dictionary(Graph& g) {
    return ClassAt(g, Root(g).Find("enclosures")->AsObject());
}

// The elements are in stream order. Reversing them changes which entry an index means in all the
// helpers below.
nrbf::ArrayObject& Pairs(Graph& g) {
    return std::get<nrbf::ArrayObject>(g.Get(Dictionary(g).Find("KeyValuePairs")->AsObject()));
}

// The index is a place in the pairs array, not a species number; at() throws when it is past the
// end.
ClassObject& Pair(Graph& g, std::size_t i) {
    return ClassAt(g, Pairs(g).elements.at(i).AsObject());
}

// The key is an enum object of its own whose number sits in the member "value__", which is what
// edits have to set.
ClassObject& Key(Graph& g, std::size_t i) {
    return ClassAt(g, Pair(g, i).Find("key")->AsObject());
}

ClassObject& Enclosure(Graph& g, std::size_t i) {
    return ClassAt(g, Pair(g, i).Find("value")->AsObject());
}

// The species is stored twice, in the pair's key and here in the enclosure. They are separate
// objects, so changing one alone makes an entry that the decoder refuses.
ClassObject& Kind(Graph& g, std::size_t i) {
    return ClassAt(g, Enclosure(g, i).Find("animalKind")->AsObject());
}

// Gives the set object itself; its slots are one step further, in the array under "Elements".
ClassObject& Set(Graph& g, std::size_t i) {
    return ClassAt(g, Enclosure(g, i).Find("enclosedAnimals")->AsObject());
}

nrbf::ArrayObject& MemberArray(Graph& g, ClassObject& owner, std::string_view member) {
    return std::get<nrbf::ArrayObject>(g.Get(owner.Find(member)->AsObject()));
}

// Replaces the value and leaves the declared type alone, so the new value has to suit that type;
// Retype changes both. The member must exist, because the index is dereferenced without a test.
void SetValue(ClassObject& object, std::string_view member, nrbf::Value value) {
    object.values.at(*object.info->IndexOf(member)) = std::move(value);
}

// Gives one object a class info of its own, changed by edit.
void EditInfo(ClassObject& object, const std::function<void(nrbf::ClassInfo&)>& edit) {
    // Objects of one class can point to the same info, so editing it in place would change the
    // others too. The copy confines the edit to this object.
    auto info = std::make_shared<nrbf::ClassInfo>(*object.info);
    edit(*info);
    object.info = std::move(info);
}

// Type and value change together, so that the record's declaration and the data written under it
// agree.
void Retype(ClassObject& object, std::string_view member, nrbf::TypeInfo type, nrbf::Value value) {
    EditInfo(object, [&](nrbf::ClassInfo& info) { info.members[*info.IndexOf(member)].type = type; });
    SetValue(object, member, std::move(value));
}

// Members and values are parallel lists matched by position, so both must lose the same index. It
// is looked up first, since the name is gone from the info after the edit.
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

// The new array belongs to the graph but nothing refers to it until the caller stores the returned
// id in a member.
nrbf::ObjectId IntArray(Graph& g, std::vector<std::int32_t> values) {
    nrbf::ArrayObject array;
    array.elementType = nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32);
    for (const auto v : values) {
        array.elements.emplace_back(Primitive::Int32(v));
    }
    return g.Add(std::move(array));
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// matched again: "a" to "aa" turns "aba" into "aabaa" and stops. The pattern must not be empty, as
// that would match at every step without end.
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
        // Only the name and version are matched here and in the next line; whatever follows them
        // in the full assembly name stays as it was.
        ReplaceAll(text, "System.Core, Version=4.0.0.0", "System.Collections, Version=8.0.0.0");
        ReplaceAll(text, "mscorlib, Version=4.0.0.0", "System.Private.CoreLib, Version=8.0.0.0");
    };
    for (std::size_t i = 0; i < g.Size(); ++i) {
        auto* object = std::get_if<ClassObject>(&g.Get(nrbf::ObjectId{static_cast<std::uint32_t>(i)}));
        // Strings and arrays share the id range with class objects but have no class info to edit.
        if (!object) {
            continue;
        }
        EditInfo(*object, [&](nrbf::ClassInfo& info) {
            fix(info.name);
            fix(info.libraryName);
            for (auto& member : info.members) {
                // A member's declared type carries class and library names of its own, which would
                // otherwise still point to the old assembly.
                fix(member.type.className);
                fix(member.type.libraryName);
            }
        });
    }
}

// A copy of entry `from` under another species number, key and value alike, added last.
void AddEntry(Graph& g, std::size_t from, std::int32_t number) {
    ClassObject key = Key(g, from);
    SetValue(key, "value__", Primitive::Int32(number));
    // A shallow copy: members that are references keep their ids, so the new entry shares its set
    // and arrays with the source entry. Only the key, the kind, the enclosure and the pair become
    // new objects.
    ClassObject value = Enclosure(g, from);
    ClassObject kind = Kind(g, from);
    SetValue(kind, "value__", Primitive::Int32(number));
    SetValue(value, "animalKind", g.Add(std::move(kind)));
    ClassObject pair = Pair(g, from);
    SetValue(pair, "key", g.Add(std::move(key)));
    SetValue(pair, "value", g.Add(std::move(value)));
    // The pair is added before Pairs(g) is looked up, so the reference to the array is taken after
    // the last insertion into the graph.
    const nrbf::ObjectId added = g.Add(std::move(pair));
    Pairs(g).elements.emplace_back(added);
}

// Takes a plain number so that species without an enumerator, such as 14 or -3, can be looked up
// too. The throw for a missing entry fails the test that asked.
const sEnclosureData& Entry(const sGameData& data, std::int32_t number) {
    for (const auto& [kind, enclosure] : data.enclosures) {
        if (static_cast<std::int32_t>(kind) == number) {
            return enclosure;
        }
    }
    throw std::out_of_range("no entry for species number " + std::to_string(number));
}

const sEnclosureData& Entry(const sGameData& data, AnimalKind kind) {
    return Entry(data, static_cast<std::int32_t>(kind));
}

using nrbf::PrimitiveType;
using nrbf::TypeInfo;

// One row of the table below. The name also becomes the test's name, so it must stay unique once
// its punctuation is replaced by underscores. The fixture is given without ".bin", apply changes
// the graph in place, and error need only be a part of the message.
struct Edit {
    const char* name;
    const char* fixture;
    std::function<void(Graph&)> apply;
    const char* error; // nullptr: the edited stream must still load
    // For a stream that loads: what .NET reads from it.
    std::function<void(const sGameData&)> check = nullptr;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failing
// parameter; without it the output would be the struct's raw bytes.
void PrintTo(const Edit& edit, std::ostream* os) {
    *os << edit.name;
}

// The rows that must be refused come first, each with the path of the member at fault in its
// message where there is one; the rows with a null error must load.
std::vector<Edit> Edits() {
    return {
        {"key that is not its entry's species", "new-game",
         [](Graph& g) { SetValue(Kind(g, 0), "value__", Primitive::Int32(-1)); },
         "enclosures[0].value.animalKind: -1 in the entry of Zebra"},
        {"flags of the wrong element type", "new-game",
         [](Graph& g) {
             // Three elements, as many as Zebra's flags have in this fixture, so only the element
             // type is wrong.
             SetValue(Enclosure(g, 0), "deadAnimalTrackSent", IntArray(g, {0, 0, 0}));
         },
         "enclosures[0].value.deadAnimalTrackSent: expected an array of Boolean, found an array of Primitive "
         "Int32"},
        {"root of another type", "new-game", [](Graph& g) { Rename(Root(g), "sGameDataV2"); },
         "the save file's root is a sGameDataV2, not an sGameData"},
        {"enclosure of another type", "new-game", [](Graph& g) { Rename(Enclosure(g, 0), "SEnclosureData"); },
         "enclosures[0].value: expected an sEnclosureData, found a SEnclosureData"},
        // .NET sets an Int32 field only from the kinds that widen to it.
        {"member of another primitive type", "new-game",
         [](Graph& g) {
             // The value 25 would fit an Int32; the declared type alone gets the stream refused,
             // with no look at the number.
             Retype(Root(g), "remainingBoxes", TypeInfo::Primitive(PrimitiveType::Int64),
                    Primitive::Int64(25));
         },
         "remainingBoxes: member type Primitive Int64, expected Primitive Int32"},
        {"an UInt32 in an Int32 member", "new-game",
         [](Graph& g) {
             Retype(Root(g), "foodCount", TypeInfo::Primitive(PrimitiveType::UInt32), Primitive::UInt32(3));
         },
         "foodCount: member type Primitive UInt32, expected Primitive Int32"},
        {"a boxed Int64 in an Object member", "new-game",
         [](Graph& g) { Retype(Root(g), "foodCount", TypeInfo::Object(), Primitive::Int64(3)); },
         "foodCount: a boxed Int64 3 cannot be read as Int32"},
        {"a string in an Object member", "new-game",
         [](Graph& g) {
             Retype(Root(g), "tutorialStep", TypeInfo::Object(), g.Add(nrbf::StringObject{"8"}));
         },
         "tutorialStep: expected a boxed Int32, found a string"},
        {"a key boxed as an Int64", "new-game",
         [](Graph& g) { Retype(Pair(g, 0), "key", TypeInfo::Object(), Primitive::Int64(0)); },
         "enclosures[0].key: a boxed Int64 0 cannot be read as an AnimalKind"},
        {"an Int16 in a Boolean member", "new-game",
         [](Graph& g) {
             Retype(Root(g), "waitingReward", TypeInfo::Primitive(PrimitiveType::Int16), Primitive::Int16(1));
         },
         "waitingReward: member type Primitive Int16, expected Primitive Boolean"},
        {"unknown member of a key/value pair", "new-game",
         [](Graph& g) {
             // The value is appended along with the member to keep the two lists parallel;
             // otherwise the record itself would be malformed and the unknown name would not be
             // what is tested.
             auto& e = Pair(g, 0);
             EditInfo(e, [](nrbf::ClassInfo& info) {
                 info.members.push_back({"extra", TypeInfo::Primitive(PrimitiveType::Int32)});
             });
             e.values.emplace_back(Primitive::Int32(1));
         },
         "enclosures[0].extra: an unknown member of System.Collections.Generic.KeyValuePair"},
        {"species with two entries", "new-game",
         [](Graph& g) {
             // 0 is Zebra's number. Key and kind are both changed, so the entry agrees with itself
             // and the repeated species is its only fault.
             SetValue(Key(g, 1), "value__", Primitive::Int32(0));
             SetValue(Kind(g, 1), "value__", Primitive::Int32(0));
         },
         "enclosures[1].key: Zebra has a second entry"},
        {"an unknown species with two entries", "new-game",
         [](Graph& g) {
             // The fixture has 13 entries, so the first copy lands at enclosures[13] and is
             // accepted, and the second, at enclosures[14], is the one named in the error.
             AddEntry(g, 3, 14);
             AddEntry(g, 4, 14);
         },
         "enclosures[14].key: 14 has a second entry"},
        {"a negative species with two entries", "new-game",
         [](Graph& g) {
             AddEntry(g, 3, -5);
             AddEntry(g, 4, -5);
         },
         "enclosures[14].key: -5 has a second entry"},
        {"dictionary of other types", "new-game",
         [](Graph& g) {
             // The value type is still sEnclosureData; the key type, System.Int32 in place of
             // AnimalKind, is what makes this a different dictionary.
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
        // What .NET reads into the game's types: the snapshot holds what it holds.
        {"entries in another order", "mid-game", [](Graph& g) { std::ranges::reverse(Pairs(g).elements); },
         nullptr},
        {"other library names", "mid-game", RenameLibraries, nullptr},
        {"another comparer", "new-game",
         [](Graph& g) { Rename(ClassAt(g, Dictionary(g).Find("Comparer")->AsObject()), "MyComparer"); },
         nullptr},
        {"members left out", "mid-game",
         [](Graph& g) {
             // Each Drop gives the object its own info, so the other enclosures keep these
             // members. This row checks only that the stream loads and survives a round trip; the
             // values read are checked in ReadsTheToleratedEditsAsTheGameWould.
             Drop(Enclosure(g, 0), "animalLifeExpiration");
             Drop(Enclosure(g, 0), "enclosedAnimals");
             Drop(Root(g), "foodCount");
         },
         nullptr},
        {"species numbers the game does not know among known ones", "mid-game",
         [](Graph& g) {
             AddEntry(g, 0, 14);
             AddEntry(g, 2, -3);
         },
         nullptr,
         [](const sGameData& d) {
             // The fixture's 13 entries and the two copies. Entry 14 shares Zebra's set and so
             // reads {0, 1, 2}; Hippo, the source of -3, must come through unchanged.
             ASSERT_EQ(d.enclosures.size(), 15u);
             EXPECT_EQ(Entry(d, 14).enclosedAnimals, (std::set<std::int32_t>{0, 1, 2}));
             EXPECT_EQ(static_cast<std::int32_t>(Entry(d, -3).animalKind), -3);
             EXPECT_EQ(Entry(d, AnimalKind::Hippo).enclosedAnimals, (std::set<std::int32_t>{0, 1}));
         }},
        {"an Int16 and a Byte in Int32 members", "mid-game",
         [](Graph& g) {
             // The numbers are chosen to show a wrong sign: -300 read as unsigned 16 bits would be
             // 65236, the Byte 200 read as signed would be -56, and the SByte -2 read as unsigned
             // would be 254.
             Retype(Root(g), "remainingBoxes", TypeInfo::Primitive(PrimitiveType::Int16),
                    Primitive::Int16(-300));
             Retype(Root(g), "foodCount", TypeInfo::Primitive(PrimitiveType::Byte), Primitive::Byte(200));
             Retype(Enclosure(g, 1), "maxNumAnimals", TypeInfo::Primitive(PrimitiveType::SByte),
                    Primitive::SByte(-2));
             // Widening holds for an enum's number too: a UInt16 3 in the key still means Hippo.
             Retype(Key(g, 2), "value__", TypeInfo::Primitive(PrimitiveType::UInt16), Primitive::UInt16(3));
         },
         nullptr,
         [](const sGameData& d) {
             EXPECT_EQ(d.remainingBoxes, -300);
             EXPECT_EQ(d.foodCount, 200);
             EXPECT_EQ(Entry(d, AnimalKind::Tiger).maxNumAnimals, -2);
             EXPECT_EQ(d.enclosures[2].first, AnimalKind::Hippo);
         }},
        {"boxed values in Object members", "mid-game",
         [](Graph& g) {
             Retype(Root(g), "currentIslandId", TypeInfo::Object(), Primitive::Int32(1));
             Retype(Root(g), "tutorialStep", TypeInfo::Object(), Primitive::Int16(7));
             Retype(Root(g), "waitingReward", TypeInfo::Object(), Primitive::Boolean(false));
             Retype(Root(g), "fillUpTime", TypeInfo::Object(), Primitive::DateTime(1234));
             // An empty Value is a null reference, which an Object member may hold; it must leave
             // foodCount at its default of 0.
             Retype(Root(g), "foodCount", TypeInfo::Object(), nrbf::Value());
             // 13 is Tiger and 3 is Hippo, the species these entries already have, so key and
             // enclosure still agree and only the boxing is tested.
             Retype(Kind(g, 1), "value__", TypeInfo::Object(), Primitive::Int32(13));
             // The enum object is replaced by a bare boxed number. An Int16 widens and is
             // accepted, where the Int64 key in an earlier row is refused.
             Retype(Pair(g, 2), "key", TypeInfo::Object(), Primitive::Int16(3));
             Retype(Enclosure(g, 2), "animalKind", TypeInfo::Object(), Primitive::Int32(3));
         },
         nullptr,
         [](const sGameData& d) {
             EXPECT_EQ(d.currentIslandId, 1);
             EXPECT_EQ(d.tutorialStep, 7);
             EXPECT_FALSE(d.waitingReward);
             EXPECT_EQ(d.fillUpTime.Ticks(), 1234);
             EXPECT_EQ(d.foodCount, 0) << "a null member leaves the default";
             EXPECT_EQ(Entry(d, AnimalKind::Tiger).animalKind, AnimalKind::Tiger);
             EXPECT_EQ(d.enclosures[2].first, AnimalKind::Hippo) << "a key boxed as its number";
             EXPECT_EQ(Entry(d, AnimalKind::Hippo).animalKind, AnimalKind::Hippo);
             // This member was not edited; it shows that the retyped ones around it did not shift
             // the reading of the rest.
             EXPECT_EQ(d.remainingBoxes, 17);
         }},
        // Capacities, slots and arrays are the loader's to settle: read as stored.
        {"capacities other than the layout's", "mid-game",
         [](Graph& g) {
             SetValue(Enclosure(g, 0), "maxNumAnimals", Primitive::Int32(2));
             SetValue(Enclosure(g, 1), "maxNumAnimals", Primitive::Int32(1000000));
             SetValue(Enclosure(g, 2), "maxNumAnimals", Primitive::Int32(0));
         },
         nullptr,
         [](const sGameData& d) {
             EXPECT_EQ(Entry(d, AnimalKind::Zebra).maxNumAnimals, 2);
             EXPECT_EQ(Entry(d, AnimalKind::Tiger).maxNumAnimals, 1000000);
             EXPECT_EQ(Entry(d, AnimalKind::Hippo).maxNumAnimals, 0);
         }},
        {"slots past the capacity or listed twice", "mid-game",
         [](Graph& g) {
             // Zebra's slots {0, 1, 2} become {0, 1, 5}, and Hippo's {0, 1} become 0 twice, which
             // a set holds once.
             MemberArray(g, Set(g, 0), "Elements").elements[2] = Primitive::Int32(5);
             MemberArray(g, Set(g, 2), "Elements").elements[1] = Primitive::Int32(0);
         },
         nullptr,
         [](const sGameData& d) {
             EXPECT_EQ(Entry(d, AnimalKind::Zebra).enclosedAnimals, (std::set<std::int32_t>{0, 1, 5}));
             EXPECT_EQ(Entry(d, AnimalKind::Hippo).enclosedAnimals, (std::set<std::int32_t>{0}));
         }},
        {"arrays longer or shorter than the capacity", "new-game",
         [](Graph& g) {
             auto& times = MemberArray(g, Enclosure(g, 3), "animalLifeExpiration").elements;
             const nrbf::Value first = times.front();
             // Grows Elephant's times to 100000 by appending copies of the first, while Zebra's
             // flags below go from 3 to 2. Both lengths must come back as stored, whatever
             // maxNumAnimals says.
             times.resize(100000, first);
             MemberArray(g, Enclosure(g, 0), "deadAnimalTrackSent").elements.pop_back();
         },
         nullptr,
         [](const sGameData& d) {
             EXPECT_EQ(Entry(d, AnimalKind::Elephant).animalLifeExpiration->size(), 100000u);
             EXPECT_EQ(Entry(d, AnimalKind::Zebra).deadAnimalTrackSent->size(), 2u);
         }},
    };
}

class SaveCheck : public testing::TestWithParam<Edit> {};

TEST_P(SaveCheck, ReadsWhatDotNetReadsAndRefusesTheRest) {
    const Edit& edit = GetParam();
    Graph graph = nrbf::ReadGraph(ReadFile(FixturePath(std::string(edit.fixture) + ".bin")));
    edit.apply(graph);
    // The edited graph goes back to bytes, so DecodeSave meets the edit as it would in a file, and
    // the edit must be one that the writer can express.
    const auto bytes = nrbf::WriteGraph(graph);
    if (!edit.error) {
        sGameData data;
        // The assignment sits inside the macro so that a throw is reported as this test's failure,
        // while `data` stays usable afterwards.
        ASSERT_NO_THROW(data = DecodeSave(bytes));
        if (edit.check) {
            edit.check(data);
        }
        // What was read is written back as the game's own types and reads the same.
        EXPECT_EQ(ToDumpJson(DecodeSave(EncodeSave(data))), ToDumpJson(data));
        // Must not fall through: edit.error is null here, and the find() below needs a real
        // string.
        return;
    }
    try {
        DecodeSave(bytes);
        FAIL() << "no error for " << edit.name;
    } catch (const SaveFormatError& e) {
        // A substring match, since the full message may say more than the row gives. An exception
        // of another type is not caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find(edit.error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Save, SaveCheck, testing::ValuesIn(Edits()), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        // GoogleTest takes only letters, digits and underscores, so "an Int16 in a Boolean member"
        // becomes "an_Int16_in_a_Boolean_member". The cast is needed because isalnum is undefined
        // for negative char values.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(SaveCodec, ReadsTheToleratedEditsAsTheGameWould) {
    Graph graph = nrbf::ReadGraph(ReadFile(FixturePath("mid-game.bin")));
    // Reversing comes first: with 13 entries it moves entry 0 to place 12, the index the next
    // edits use.
    std::ranges::reverse(Pairs(graph).elements);
    Drop(Enclosure(graph, 12), "animalLifeExpiration"); // Zebra, now last
    Drop(Enclosure(graph, 12), "enclosedAnimals");
    Drop(Root(graph), "foodCount");
    const sGameData data = DecodeSave(nrbf::WriteGraph(graph));
    ASSERT_EQ(data.enclosures.size(), 13u);
    EXPECT_EQ(data.enclosures.front().first, AnimalKind::Turtle); // stream order is kept
    const auto& zebra = data.enclosures.back().second;
    EXPECT_EQ(zebra.animalKind, AnimalKind::Zebra);
    // The two missing members read differently: the array has no value at all, while the set is
    // simply empty. The flags, still present in the same object, must not be affected.
    EXPECT_FALSE(zebra.animalLifeExpiration.has_value());
    EXPECT_TRUE(zebra.enclosedAnimals.empty());
    EXPECT_EQ(zebra.deadAnimalTrackSent, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(data.foodCount, 0);
    EXPECT_EQ(data.remainingBoxes, 17);
}

TEST(SaveCodec, ABrokenStreamIsASaveFormatErrorWrappingTheReadersError) {
    const auto bytes = ReadFile(FixturePath("mid-game.bin"));
    // Cuts at 0, 7, 14 and so on, always short of the full length, so each prefix lacks at least
    // one byte and must be refused, the empty one included.
    for (std::size_t size = 0; size < bytes.size(); size += 7) {
        try {
            DecodeSave(std::span(bytes.data(), size));
            FAIL() << "cut at " << size;
        } catch (const SaveFormatError& e) {
            // The messages run from the outer error to the one nested in it, so exactly two means
            // the reader's error was wrapped once and not lost.
            const auto messages = ErrorMessages(e);
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0], "the save file is not a readable MS-NRBF stream");
            // rfind with start 0 can match only at the very beginning, so this tests for the
            // prefix "offset ".
            EXPECT_EQ(messages[1].rfind("offset ", 0), 0u) << messages[1];
        }
    }
}

// The encoder numbers ids and shares class records as the generic writer does, also for the shapes
// the fixtures lack: an empty set before a full one (the shared comparer looked up twice in a row),
// a null set, missing arrays, no enclosures at all; and the reader of its own saves reads them all.
TEST(SaveCodec, EncodesAsTheWriterRewritesItsOwnStream) {
    // Builds an entry whose key and kind agree. The two arrays are left unset, so they are absent
    // from the stream unless a line below fills them.
    const auto enclosure = [](AnimalKind kind, std::set<std::int32_t> slots) {
        sEnclosureData e;
        e.animalKind = kind;
        e.maxNumAnimals = 4;
        e.enclosedAnimals = std::move(slots);
        return std::pair{kind, e};
    };
    sGameData mixed;
    mixed.enclosures = {enclosure(AnimalKind::Goat, {}), enclosure(AnimalKind::Zebra, {1, 3}),
                        enclosure(AnimalKind::Lion, {}), enclosure(AnimalKind::Monkey, {0})};
    mixed.enclosures[1].second.animalLifeExpiration =
        std::vector<engine::DateTime>(4, engine::DateTime(7, engine::DateTimeKind::Utc));
    mixed.enclosures[3].second.deadAnimalTrackSent = std::vector<bool>{true, false, false, true};
    // Lion's set is empty already; this flag is what tells a null set from an empty one.
    mixed.enclosures[2].second.enclosedAnimalsAbsent = true;
    for (const sGameData& data : {sGameData(), mixed}) {
        const auto encoded = EncodeSave(data);
        EXPECT_EQ(encoded, nrbf::WriteGraph(nrbf::ReadGraph(encoded)));
        EXPECT_EQ(ToDumpJson(DecodeSave(encoded)), ToDumpJson(data));
        const auto own = ReadOwnSave(encoded);
        // An ASSERT, because the result is dereferenced next and an empty one must end the test
        // here.
        ASSERT_TRUE(own);
        EXPECT_EQ(ToDumpJson(*own), ToDumpJson(data));
    }
}

// The game's own saves are read without the graph, each of their shapes; any other stream is left
// to the graph reader: the formatter's (its dictionary's version is not the entry count), a cut one.
TEST(SaveCodec, ReadsItsOwnSavesWithoutTheGraph) {
    for (const auto& name : FixtureNames()) {
        const auto bytes = ReadFile(FixturePath(name + ".bin"));
        const sGameData data = DecodeSave(bytes);
        // Encoded anew from the decoded data, because the direct reader is meant for the encoder's
        // output and not for the fixture's bytes.
        const auto own = EncodeSave(data);
        const auto read = ReadOwnSave(own);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(ToDumpJson(*read), ToDumpJson(data)) << name;
        // One missing byte must give an empty result and no exception, so that a caller can turn
        // to the graph reader instead.
        EXPECT_FALSE(ReadOwnSave(std::span(own.data(), own.size() - 1))) << name;
        // Not checked for every fixture: the new-game bytes are identical to what the encoder
        // writes, so the direct reader accepts them.
        if (name == "mid-game") {
            EXPECT_FALSE(ReadOwnSave(bytes));
        }
    }
}

TEST(SaveCodec, WritesCollectionsAsAFreshlyFilledDotNetCollection) {
    sGameData data;
    data.rewardOnTime = engine::DateTime(5, engine::DateTimeKind::Local);
    // The graph needs a name of its own, since the pointers taken from it below refer to objects
    // inside it.
    const auto noEntries = nrbf::ReadGraph(EncodeSave(data));
    const auto* dictionary =
        noEntries.AsClass(noEntries.AsClass(noEntries.Root())->Find("enclosures")->AsObject());
    EXPECT_EQ(dictionary->Find("HashSize")->AsPrimitive().AsInt32(), 0);
    // With no entries the member itself is left out of the record, as .NET does; it is not written
    // as null or as an empty array.
    EXPECT_EQ(dictionary->Find("KeyValuePairs"), nullptr);

    sEnclosureData e;
    e.animalKind = AnimalKind::Goat;
    e.maxNumAnimals = 9;
    e.enclosedAnimals = {0, 2, 3, 5, 8};
    data.enclosures = {{AnimalKind::Goat, e}};
    const auto graph = nrbf::ReadGraph(EncodeSave(data));
    const auto* dict = graph.AsClass(graph.AsClass(graph.Root())->Find("enclosures")->AsObject());
    EXPECT_EQ(dict->Find("Version")->AsPrimitive().AsInt32(), 1);
    // One entry still gives 3, the smallest prime that .NET uses as a hash table size.
    EXPECT_EQ(dict->Find("HashSize")->AsPrimitive().AsInt32(), 3);
    const auto* pair =
        graph.AsClass(graph.AsArray(dict->Find("KeyValuePairs")->AsObject())->elements[0].AsObject());
    const auto* set =
        graph.AsClass(graph.AsClass(pair->Find("value")->AsObject())->Find("enclosedAnimals")->AsObject());
    // One step for each of the five slots added, just as the dictionary's Version above is 1 for
    // its single entry.
    EXPECT_EQ(set->Find("Version")->AsPrimitive().AsInt32(), 5);
    // Doubling 3 gives 6 and the next prime is 7, which has room for the fifth slot as well, so
    // there is no further growth.
    EXPECT_EQ(set->Find("Capacity")->AsPrimitive().AsInt32(), 7); // 3, then 7 when the fourth is added

    const sGameData back = DecodeSave(EncodeSave(data));
    // The stream stores a DateTime's kind together with its ticks, and neither may be lost or
    // converted to UTC on the way.
    EXPECT_EQ(back.rewardOnTime.Kind(), engine::DateTimeKind::Local);
    EXPECT_EQ(back.rewardOnTime.Ticks(), 5);
    EXPECT_EQ(ToDumpJson(back), ToDumpJson(data));
}

} // namespace
} // namespace zoo
