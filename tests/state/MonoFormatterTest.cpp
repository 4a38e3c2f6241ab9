// The best proof that the save files are what the game's .NET formatter reads: Mono's own
// BinaryFormatter reads what EncodeSave writes, gives the same snapshot, and serializing that
// snapshot again gives the same bytes: kind bits 3 and a null set included. Streams of other
// writers (narrower integers, boxed values, unknown species) read as the formatter reads them. Needs Debian's
// mono-mcs and mono-runtime (scripts/install-deps installs them): without them it is skipped on a developer's
// machine and fails under CI.
#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace zoo {
namespace {

namespace fs = std::filesystem;

// Asks the shell, which exits with 0 only if it finds the program. The name goes into the command
// unquoted, so pass plain program names only.
bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Makes a path one shell word. Nothing is special inside single quotes except the quote itself,
// which is written by closing the quotes, adding an escaped quote and opening them again: it's
// becomes 'it'\''s'.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Each name also becomes a file name in the test folder, so two snapshots must not share one.
std::vector<std::pair<std::string, sGameData>> Snapshots() {
    std::vector<std::pair<std::string, sGameData>> snapshots;
    for (const auto& name : nrbf::test::FixtureNames()) {
        snapshots.emplace_back(name,
                               DecodeSave(nrbf::test::ReadFile(nrbf::test::FixturePath(name + ".bin"))));
    }
    sGameData empty;
    // The largest tick count together with the Local kind tests a date at the end of its range.
    empty.rewardOnTime = engine::DateTime(engine::DateTime::MaxTicks, engine::DateTimeKind::Local);
    snapshots.emplace_back("no-enclosures", empty);
    sGameData large = snapshots.front().second;
    // A reference into the vector, valid only until enclosures grows again; nothing below adds to
    // it.
    sEnclosureData& goat = large.enclosures.emplace_back(AnimalKind::Goat, sEnclosureData()).second;
    goat.animalKind = AnimalKind::Goat;
    goat.animalIndex = -7;
    goat.maxNumAnimals = 20;
    // Fills slots 0, 2, 4 up to 18: ten animals in twenty places, so the set has gaps.
    for (int slot = 0; slot < 19; slot += 2) {
        goat.enclosedAnimals.insert(slot);
    }
    goat.deadAnimalTrackSent = std::vector<bool>(20, true);
    // An absent array, which is not the same as an empty one and must survive the round trip as
    // absent.
    large.enclosures[1].second.animalLifeExpiration.reset();
    snapshots.emplace_back("larger-sets", large);
    // What `zoo-save write` makes of the formatter's reading of each unusual save.
    for (const auto& name : nrbf::test::UnusualSaveNames()) {
        snapshots.emplace_back(name, FromDumpJson(engine::Json::Parse(engine::ReadWholeFile(
                                         nrbf::test::UnusualSavePath(name + ".json")))));
    }
    return snapshots;
}

// Returns a reference into the graph, so it lasts no longer than the graph's current content.
// Throws if the id belongs to something other than a class object.
nrbf::ClassObject& ClassAt(nrbf::Graph& g, nrbf::ObjectId id) {
    return std::get<nrbf::ClassObject>(g.Get(id));
}

// Walks from the root through the dictionary's pair array to pair i, then to the object that its
// "key" or "value" member refers to. That member must still be an object reference, so a key
// replaced by a plain integer can no longer be reached this way.
nrbf::ClassObject& Entry(nrbf::Graph& g, std::size_t i, std::string_view part) {
    auto& root = ClassAt(g, g.Root());
    auto& dictionary = ClassAt(g, root.Find("enclosures")->AsObject());
    auto& pairs = std::get<nrbf::ArrayObject>(g.Get(dictionary.Find("KeyValuePairs")->AsObject()));
    return ClassAt(g, ClassAt(g, pairs.elements.at(i).AsObject()).Find(part)->AsObject());
}

void Retype(nrbf::ClassObject& object, std::string_view member, nrbf::TypeInfo type, nrbf::Value value) {
    // Works on a copy of the layout, because objects of one class can share it; a change in place
    // would retype the member in the others too, whose values would no longer match.
    auto info = std::make_shared<nrbf::ClassInfo>(*object.info);
    const auto index = *info->IndexOf(member);
    info->members[index].type = std::move(type);
    object.info = std::move(info);
    object.values[index] = std::move(value);
}

// Streams the game's writer never makes but another writer of the same types may: what the codec
// reads from each must be what the formatter reads into the game's types.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> OddStreams() {
    using nrbf::Primitive;
    using nrbf::PrimitiveType;
    using nrbf::TypeInfo;
    // Reads the fixture afresh for each stream, so the edits of one do not carry over into the
    // next.
    const auto midGame = [] {
        return nrbf::ReadGraph(nrbf::test::ReadFile(nrbf::test::FixturePath("mid-game.bin")));
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> streams;

    nrbf::Graph g = midGame();
    auto& root = ClassAt(g, g.Root());
    // Mono takes a negative Int16 or SByte without its sign (-300 as 65236) where .NET's widening
    // keeps it; the codec follows .NET, so the values here are those both agree on.
    Retype(root, "remainingBoxes", TypeInfo::Primitive(PrimitiveType::Int16), Primitive::Int16(300));
    // 200 does not fit a signed byte, so this also shows that Byte is read as unsigned.
    Retype(root, "foodCount", TypeInfo::Primitive(PrimitiveType::Byte), Primitive::Byte(200));
    Retype(root, "currentIslandId", TypeInfo::Primitive(PrimitiveType::UInt16), Primitive::UInt16(1));
    Retype(root, "tutorialStep", TypeInfo::Primitive(PrimitiveType::SByte), Primitive::SByte(9));
    Retype(Entry(g, 1, "value"), "maxNumAnimals", TypeInfo::Primitive(PrimitiveType::Char),
           Primitive::Char(U'\u00e9'));
    streams.emplace_back("narrow-integers", nrbf::WriteGraph(g));

    g = midGame();
    // Taken again because g was replaced; root above referred to the old graph and must not be
    // used from here on.
    auto& boxed = ClassAt(g, g.Root());
    Retype(boxed, "waitingReward", TypeInfo::Object(), Primitive::Boolean(false));
    Retype(boxed, "fillUpTime", TypeInfo::Object(), Primitive::DateTime(1234));
    Retype(boxed, "remainingBoxes", TypeInfo::Object(), Primitive::Int32(7));
    Retype(boxed, "tutorialStep", TypeInfo::Object(), Primitive::Int16(5));
    // A null in a member that the game's type declares as an integer.
    Retype(boxed, "foodCount", TypeInfo::Object(), nrbf::Value());
    // Reaches the pair itself, since Entry goes one step further, to the object behind the key or
    // value, and here the key member is replaced.
    auto& pair = ClassAt(
        g, std::get<nrbf::ArrayObject>(
               g.Get(ClassAt(g, boxed.Find("enclosures")->AsObject()).Find("KeyValuePairs")->AsObject()))
               .elements.at(1)
               .AsObject());
    Retype(pair, "key", TypeInfo::Object(), Primitive::Int32(13));
    Retype(Entry(g, 1, "value"), "animalKind", TypeInfo::Object(), Primitive::Int16(13));
    streams.emplace_back("boxed-values", nrbf::WriteGraph(g));

    g = midGame();
    const auto setInt = [](nrbf::ClassObject& object, std::string_view member, std::int32_t v) {
        object.values[*object.info->IndexOf(member)] = Primitive::Int32(v);
    };
    // The species is stored twice, as the dictionary key and inside the enclosure, and both are
    // changed so that they still agree.
    setInt(Entry(g, 2, "key"), "value__", 14);
    setInt(ClassAt(g, Entry(g, 2, "value").Find("animalKind")->AsObject()), "value__", 14);
    setInt(Entry(g, 0, "value"), "maxNumAnimals", 2);
    setInt(Entry(g, 1, "value"), "maxNumAnimals", 5);
    auto& slots = ClassAt(g, Entry(g, 0, "value").Find("enclosedAnimals")->AsObject());
    // Overwrites the third stored slot without a bounds check, so the fixture's first enclosure
    // must list at least three.
    std::get<nrbf::ArrayObject>(g.Get(slots.Find("Elements")->AsObject())).elements[2] = Primitive::Int32(0);
    streams.emplace_back("unknown-species-and-capacities", nrbf::WriteGraph(g));
    return streams;
}

TEST(MonoFormatter, ReadsAndRewritesWhatTheCodecWrites) {
    if (!Installed("mcs") || !Installed("mono")) {
        // An empty CI variable counts as unset, so the test then skips instead of failing.
        const char* ci = std::getenv("CI");
        if (ci && *ci) {
            FAIL() << "mono-mcs and mono-runtime are not installed (scripts/install-deps installs them); "
                      "CI is set, so this test does not skip";
        }
        GTEST_SKIP() << "mono-mcs and mono-runtime are not installed";
    }
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zoo-mono-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path program = folder / "ZooSave.exe";
    const fs::path sources = fs::path(ZOO_SOURCE_DIR) / "tests" / "state" / "mono";
    // Compiles the checker from source on each run; without it nothing below can run, hence the
    // ASSERT.
    ASSERT_EQ(std::system(("mcs -nologo -out:" + Quoted(program) + " " + Quoted(sources / "SaveTypes.cs") +
                           " " + Quoted(sources / "ZooSaveCheck.cs"))
                              .c_str()),
              0);

    const auto snapshots = Snapshots();
    const auto odd = OddStreams();
    std::string files;
    for (const auto& [name, data] : snapshots) {
        engine::WriteFileAtomically(folder / (name + ".bin"),
                                    std::span<const std::uint8_t>(EncodeSave(data)));
        files += " " + Quoted(folder / (name + ".bin"));
    }
    for (const auto& [name, bytes] : odd) {
        engine::WriteFileAtomically(folder / (name + ".bin"), std::span<const std::uint8_t>(bytes));
        files += " " + Quoted(folder / (name + ".bin"));
    }
    // One run handles all files and leaves two results beside each snapshot: .json with what the
    // formatter read and .net with what it wrote back.
    ASSERT_EQ(std::system(("mono " + Quoted(program) + files).c_str()), 0);

    for (const auto& [name, data] : snapshots) {
        const fs::path written = folder / (name + ".bin");
        EXPECT_EQ(engine::Json::Parse(engine::ReadWholeFile(written.string() + ".json")), ToDumpJson(data))
            << name;
        // Byte for byte, which is stricter than the comparison above: equal content in a different
        // encoding would still fail here.
        EXPECT_EQ(nrbf::test::ReadFile(written.string() + ".net"), nrbf::test::ReadFile(written)) << name;
    }
    // Only the readings are compared for these. The codec would not write such streams itself, so
    // their bytes are not expected to come back.
    for (const auto& [name, bytes] : odd) {
        const fs::path written = folder / (name + ".bin");
        EXPECT_EQ(engine::Json::Parse(engine::ReadWholeFile(written.string() + ".json")).Dump(),
                  ToDumpJson(DecodeSave(bytes)).Dump())
            << name;
    }
    // Reached only if no ASSERT above has failed; otherwise the files stay behind and can be
    // inspected.
    fs::remove_all(folder);
}

} // namespace
} // namespace zoo
