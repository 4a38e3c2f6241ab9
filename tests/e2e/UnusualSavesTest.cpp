// Saves that the game's .NET formatter reads without complaint, some with values past the usual
// ranges, are played as they are: the game starts from each with its progress, and a heal, a feed
// and a box go through and are saved.
#include "engine/base/AtomicFile.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "state/SaveFile.h"
#include "support/TestScene.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using zoo::AnimalKind;
using zoo::sGameData;
using zoo::test::SavedEnclosure;
using zoo::test::TestScene;

const std::filesystem::path SourceTree = ZOO_SOURCE_DIR;

// The file's bytes unchanged, held in a string that may contain zeros. The name comes without its
// extension.
std::string Fixture(const std::string& name) {
    return engine::ReadWholeFile(SourceTree / "tests" / "fixtures" / "saves" / (name + ".bin"));
}

// Counts the slots taken in every enclosure, whatever the state of the animal in them.
int Animals(const sGameData& saved) {
    int count = 0;
    for (const auto& [kind, enclosure] : saved.enclosures) {
        count += static_cast<int>(enclosure.enclosedAnimals.size());
    }
    return count;
}

// .NET keeps the kind of a DateTime in the top two bits of its 64-bit value, so the shift leaves a
// number from 0 to 3.
std::uint64_t KindBits(engine::DateTime t) {
    return t.ToBinaryRaw() >> 62;
}

// Filled by position throughout: {20, 2, 0, 8} is 20 boxes, 2 food, island 0 and step 8.
struct Counters {
    int boxes;
    int food;
    int island;
    int step;
};

// One row of the table. The name is both the fixture to load and the label on a failure.
struct UnusualSave {
    const char* name;
    Counters start;
    // Played after unusual-save-start and unusual-save-heal.
    std::vector<const char*> scripts;
    // Compared twice, with the running session and with the save it wrote.
    Counters end;
    // One more in the rows that open a box: 4 with unusual-save-box, 3 without it.
    int animalsAtEnd;
    // What else the saved file must keep.
    std::function<void(const sGameData&)> check;
};

// Asks the running session, not the file. A reply that is not a number makes stoi throw, which
// fails the test.
Counters Read(TestScene& driver) {
    const auto query = [&](const char* name) { return std::stoi(driver.Session().Query(name, {})); };
    return {query("boxes"), query("food"), query("island"), query("step")};
}

// Counters has no comparison of its own, so the tests compare this text, and a failure then names
// the numbers, as in "boxes 19, food 1, island 0, step 8".
std::string Text(const Counters& c) {
    return "boxes " + std::to_string(c.boxes) + ", food " + std::to_string(c.food) + ", island " +
           std::to_string(c.island) + ", step " + std::to_string(c.step);
}

const std::vector<UnusualSave>& Cases() {
    // The usual pair: the feed takes one food and the box takes one box, so {20, 2, 0, 8} ends as
    // {19, 1, 0, 8}.
    const auto played = std::vector<const char*>{"unusual-save-feed.script", "unusual-save-box.script"};
    static const std::vector<UnusualSave> cases = {
        {"later-version", {20, 2, 0, 8}, played, {19, 1, 0, 8}, 4, nullptr},
        {"types-when-needed", {20, 2, 0, 8}, played, {19, 1, 0, 8}, 4, nullptr},
        {"step-nine", {20, 2, 0, 9}, played, {19, 1, 0, 9}, 4, nullptr},
        {"island-three",
         {20, 2, 3, 8},
         {"unusual-save-feed.script", "unusual-save-coming-soon.script"},
         {20, 1, 3, 8},
         3,
         nullptr},
        {"boxes-sixty", {60, 2, 0, 8}, played, {59, 1, 0, 8}, 4, nullptr},
        {"boxes-below-zero",
         {-3, 2, 0, 8},
         {"unusual-save-feed.script", "unusual-save-no-boxes.script"},
         {-3, 1, 0, 8},
         3,
         nullptr},
        {"food-below-zero",
         {20, -1, 0, 8},
         {"unusual-save-no-food.script", "unusual-save-box.script"},
         {19, -1, 0, 8},
         4,
         nullptr},
        {"long-expirations",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // Checks the length of the list, not its dates: five entries must come back after the
             // load, the play and the save.
             EXPECT_EQ(SavedEnclosure(saved, AnimalKind::Zebra).animalLifeExpiration->size(), 5u);
         }},
        {"local-dst-dates",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // 3 sets both bits: a local time in the hour that daylight saving repeats. Plain
             // local time is 2, so a date rebuilt without that mark would fail here.
             EXPECT_EQ(KindBits(saved.rewardOnTime), 3u);
             EXPECT_EQ(KindBits(SavedEnclosure(saved, AnimalKind::Hippo).animalLifeExpiration->at(1)), 3u);
         }},
        {"null-set",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // The game's own set, empty unless the box gave an elephant.
             EXPECT_FALSE(SavedEnclosure(saved, AnimalKind::Elephant).enclosedAnimalsAbsent);
         }},
    };
    return cases;
}

// Each row gets its own TestScene, so no progress carries over. A script that fails ends the whole
// test, later rows included, because ASSERT returns from the body.
TEST(UnusualSaves, StartWithTheirProgressAndPlayOn) {
    for (const UnusualSave& c : Cases()) {
        SCOPED_TRACE(c.name);
        TestScene driver(zoo::test::ForScripts());
        // Has to come before the first script, so that the game starts from this save.
        driver.WriteSaveBytes(Fixture(c.name));
        ASSERT_TRUE(driver.Play("unusual-save-start.script"));
        EXPECT_EQ(Text(Read(driver)), Text(c.start));
        // A refused save is set aside and a new game begins. An empty list shows that this one was
        // accepted.
        EXPECT_TRUE(zoo::SaveFile::KeptUnreadable(driver.SaveFilePath()).empty());

        ASSERT_TRUE(driver.Play("unusual-save-heal.script"));
        for (const char* script : c.scripts) {
            ASSERT_TRUE(driver.Play(script));
        }
        EXPECT_EQ(Text(Read(driver)), Text(c.end));

        // The checks above asked the session; those from here on use what was saved, so progress
        // that is only in memory fails.
        const sGameData saved = driver.Saved();
        EXPECT_EQ(Text({saved.remainingBoxes, saved.foodCount, saved.currentIslandId, saved.tutorialStep}),
                  Text(c.end));
        EXPECT_EQ(Animals(saved), c.animalsAtEnd);
        const auto& tiger = SavedEnclosure(saved, AnimalKind::Tiger);
        EXPECT_FALSE(tiger.deadAnimalTrackSent->at(0));
        // Rows with nullptr hold an empty function, and calling one would throw.
        if (c.check) {
            c.check(saved);
        }
    }
}

// Follows a member that refers to another object by its id. The result is a reference into the
// graph, so changing it changes what Bytes later writes. A member that refers to an array makes
// std::get throw; ArrayMember is for those.
nrbf::ClassObject& Member(nrbf::Graph& g, nrbf::ClassObject& owner, std::string_view name) {
    return std::get<nrbf::ClassObject>(g.Get(owner.Find(name)->AsObject()));
}

nrbf::ArrayObject& ArrayMember(nrbf::Graph& g, nrbf::ClassObject& owner, std::string_view name) {
    return std::get<nrbf::ArrayObject>(g.Get(owner.Find(name)->AsObject()));
}

// Values stand in the same order as the members of the class info, so the index found there picks
// the value. The declared type stays as it was; a value of another type needs Retype.
void SetMember(nrbf::ClassObject& object, std::string_view name, nrbf::Value value) {
    object.values.at(*object.info->IndexOf(name)) = std::move(value);
}

// The member stored as another type, as another writer of the same types may have declared it.
void Retype(nrbf::ClassObject& object, std::string_view name, nrbf::TypeInfo type, nrbf::Value value) {
    // The class info is held by a shared pointer, so it is copied before the change. Editing it in
    // place would retype every object that shares it: the zebras' maxNumAnimals becomes an Int16
    // below while the tigers' stays an Int32.
    auto info = std::make_shared<nrbf::ClassInfo>(*object.info);
    info->members[*info->IndexOf(name)].type = std::move(type);
    object.info = std::move(info);
    SetMember(object, name, std::move(value));
}

nrbf::Graph FixtureGraph(const std::string& name) {
    const std::string bytes = Fixture(name);
    return nrbf::ReadGraph(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The way back from FixtureGraph: the edited graph as the bytes of a save file.
std::string Bytes(const nrbf::Graph& g) {
    const auto bytes = nrbf::WriteGraph(g);
    return std::string(bytes.begin(), bytes.end());
}

// Edits one good save in several ways at once, plays it, then checks what the game made of each
// edit and what it saved.
TEST(UnusualSaves, ASaveThatDotNetReadsIntoTheGamesTypesPlaysOnWithItsProgress) {
    using nrbf::Primitive;
    using nrbf::PrimitiveType;
    using nrbf::TypeInfo;
    nrbf::Graph g = FixtureGraph("step-nine");
    auto& root = std::get<nrbf::ClassObject>(g.Get(g.Root()));
    // Scalars as an older version declared them: an Int16, a Byte and a boxed Int32.
    Retype(root, "remainingBoxes", TypeInfo::Primitive(PrimitiveType::Int16), Primitive::Int16(20));
    Retype(root, "foodCount", TypeInfo::Primitive(PrimitiveType::Byte), Primitive::Byte(2));
    // An Object member holding a primitive is a boxed value. The fixture's own step is 9, so
    // reading 8 later proves that the boxed number was used.
    Retype(root, "tutorialStep", TypeInfo::Object(), Primitive::Int32(8));
    // The dictionary is stored as an array of pairs, picked by position below: 0 the zebras, 1 the
    // tigers, 2 the hippos.
    auto& pairs = ArrayMember(g, Member(g, root, "enclosures"), "KeyValuePairs").elements;
    const auto pair = [&](std::size_t i) -> nrbf::ClassObject& {
        return std::get<nrbf::ClassObject>(g.Get(pairs.at(i).AsObject()));
    };
    // The zebras' enclosure (two zebras) with 2 places, stored as an Int16.
    Retype(Member(g, pair(0), "value"), "maxNumAnimals", TypeInfo::Primitive(PrimitiveType::Int16),
           Primitive::Int16(2));
    // The tigers' with 5, all taken: the dead one and four at a full life.
    auto& tiger = Member(g, pair(1), "value");
    SetMember(tiger, "maxNumAnimals", Primitive::Int32(5));
    // The set is stored as an array of slot numbers. They are replaced by 0 to 4, one for each of
    // the five places.
    auto& slots = ArrayMember(g, Member(g, tiger, "enclosedAnimals"), "Elements").elements;
    slots.clear();
    for (std::int32_t slot = 0; slot < 5; ++slot) {
        slots.emplace_back(Primitive::Int32(slot));
    }
    // The dates and the flags are indexed by slot, so both lists grow to five with the set.
    // Entries already there stay; the added dates copy entry 1, a full life.
    auto& times = ArrayMember(g, tiger, "animalLifeExpiration").elements;
    times.resize(5, times.at(1));
    ArrayMember(g, tiger, "deadAnimalTrackSent").elements.resize(5, Primitive::Boolean(false));
    // An entry of a species this version does not have: a copy of the hippos' under number 14.
    nrbf::ClassObject unknown = pair(2);
    // Copying an object copies only the ids of what it refers to. The key, the value and its kind
    // therefore need copies of their own, or writing 14 would renumber the hippos as well.
    nrbf::ClassObject key = Member(g, unknown, "key");
    SetMember(key, "value__", Primitive::Int32(14));
    nrbf::ClassObject value = Member(g, unknown, "value");
    nrbf::ClassObject kind = Member(g, value, "animalKind");
    SetMember(kind, "value__", Primitive::Int32(14));
    // Innermost first: Add gives the id that the owner must store, so the kind goes in before the
    // value, and the key and value before the pair.
    SetMember(value, "animalKind", g.Add(std::move(kind)));
    SetMember(unknown, "key", g.Add(std::move(key)));
    SetMember(unknown, "value", g.Add(std::move(value)));
    const nrbf::ObjectId added = g.Add(std::move(unknown));
    pairs.emplace_back(added);
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSaveBytes(Bytes(g));
    ASSERT_TRUE(driver.Play("dotnet-save-start.script"));
    EXPECT_EQ(Text(Read(driver)), Text({20, 2, 0, 8}));
    EXPECT_TRUE(zoo::SaveFile::KeptUnreadable(driver.SaveFilePath()).empty());
    ASSERT_TRUE(driver.Play("unusual-save-heal.script"));
    ASSERT_TRUE(driver.Play("unusual-save-feed.script"));
    // No box is opened in this test, so only the food moves, from 2 to 1.
    EXPECT_EQ(Text(Read(driver)), Text({20, 1, 0, 8}));

    const sGameData saved = driver.Saved();
    EXPECT_EQ(Text({saved.remainingBoxes, saved.foodCount, saved.currentIslandId, saved.tutorialStep}),
              Text({20, 1, 0, 8}));
    // Written back with the capacities it loaded with: the zebras' takes one more, the tigers' is full.
    const auto& zebra = SavedEnclosure(saved, AnimalKind::Zebra);
    EXPECT_EQ(zebra.maxNumAnimals, 3);
    EXPECT_EQ(zebra.enclosedAnimals, (std::set<std::int32_t>{0, 1}));
    const auto& savedTiger = SavedEnclosure(saved, AnimalKind::Tiger);
    EXPECT_EQ(savedTiger.maxNumAnimals, 5);
    EXPECT_EQ(savedTiger.enclosedAnimals, (std::set<std::int32_t>{0, 1, 2, 3, 4}));
    // Two zebras and five tigers, with no animal in any other enclosure.
    EXPECT_EQ(Animals(saved), 7);
    // The unknown species was ignored: the game saves the layout's enclosures.
    EXPECT_EQ(saved.enclosures.size(), 13u);
}

// What stays refused, however it is stored: the game starts afresh and keeps the file aside as it
// was, the reason in the log.
TEST(UnusualSaves, WhatStaysRefusedIsKeptAsideIntactWithItsReason) {
    using nrbf::Primitive;
    using nrbf::PrimitiveType;
    using nrbf::TypeInfo;
    // One edit to a good save and the words that the log must then contain.
    struct Refused {
        const char* name;
        std::function<void(nrbf::ClassObject& root)> edit;
        const char* reason;
    };
    // Each edit spoils a single field, so the reason can only come from that field. 1,500,000,000
    // still fits an Int32, whose top is 2,147,483,647, so there the range is refused and not the
    // type.
    const Refused cases[] = {
        {"a negative island as a boxed Int32",
         [](nrbf::ClassObject& root) {
             Retype(root, "currentIslandId", TypeInfo::Object(), Primitive::Int32(-1));
         },
         "currentIslandId -1"},
        {"a negative step as an Int16",
         [](nrbf::ClassObject& root) {
             Retype(root, "tutorialStep", TypeInfo::Primitive(PrimitiveType::Int16), Primitive::Int16(-2));
         },
         "tutorialStep -2"},
        {"boxes beyond a billion",
         [](nrbf::ClassObject& root) { SetMember(root, "remainingBoxes", Primitive::Int32(1'500'000'000)); },
         "remainingBoxes 1500000000"},
        {"food as an Int64, which .NET does not narrow",
         [](nrbf::ClassObject& root) {
             // The value 2 would fit. It is the stored type that is refused, while the Int16 and
             // the Byte in the test above only had to widen.
             Retype(root, "foodCount", TypeInfo::Primitive(PrimitiveType::Int64), Primitive::Int64(2));
         },
         "foodCount: member type Primitive Int64, expected Primitive Int32"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so that edits do not add up.
        nrbf::Graph g = FixtureGraph("step-nine");
        c.edit(std::get<nrbf::ClassObject>(g.Get(g.Root())));
        const std::string bytes = Bytes(g);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSaveBytes(bytes);
        ASSERT_TRUE(driver.Play("corrupt-save.script"));
        const auto kept = zoo::SaveFile::KeptUnreadable(driver.SaveFilePath());
        // Stops here unless there is exactly one file, since the next check opens the first.
        ASSERT_EQ(kept.size(), 1U);
        // Byte for byte, so a file that was parsed and written again would fail if anything in it
        // changed.
        EXPECT_EQ(engine::ReadWholeFile(kept[0]), bytes);
        EXPECT_NE(driver.PlayerLog().find(c.reason), std::string::npos) << driver.PlayerLog();
        // The fixture stands at step 9; a saved step of 0 shows that a new game has taken its
        // place.
        EXPECT_EQ(driver.Saved().tutorialStep, 0);
    }
}

} // namespace
