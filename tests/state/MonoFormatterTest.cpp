// The best proof that the save files are what the game's .NET formatter reads: Mono's own
// BinaryFormatter reads what EncodeSave writes, gives the same snapshot, and serializing that
// snapshot again gives the same bytes: kind bits 3 and a null set included. Needs Debian's mono-mcs
// and mono-runtime (scripts/install-deps installs them): without them it is skipped on a developer's
// machine and fails under CI.
#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "nrbf/StreamBuilder.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zoo {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::vector<std::pair<std::string, sGameData>> Snapshots() {
    std::vector<std::pair<std::string, sGameData>> snapshots;
    for (const auto& name : nrbf::test::FixtureNames()) {
        snapshots.emplace_back(name,
                               DecodeSave(nrbf::test::ReadFile(nrbf::test::FixturePath(name + ".bin"))));
    }
    sGameData empty;
    empty.rewardOnTime = engine::DateTime(engine::DateTime::MaxTicks, engine::DateTimeKind::Local);
    snapshots.emplace_back("no-enclosures", empty);
    sGameData large = snapshots.front().second;
    sEnclosureData& goat = large.enclosures.emplace_back(AnimalKind::Goat, sEnclosureData()).second;
    goat.animalKind = AnimalKind::Goat;
    goat.animalIndex = -7;
    goat.maxNumAnimals = 20;
    for (int slot = 0; slot < 19; slot += 2) {
        goat.enclosedAnimals.insert(slot);
    }
    goat.deadAnimalTrackSent = std::vector<bool>(20, true);
    large.enclosures[1].second.animalLifeExpiration.reset();
    snapshots.emplace_back("larger-sets", large);
    // What `zoo-save write` makes of the formatter's reading of each unusual save.
    for (const auto& name : nrbf::test::UnusualSaveNames()) {
        snapshots.emplace_back(name, FromDumpJson(engine::Json::Parse(engine::ReadWholeFile(
                                         nrbf::test::UnusualSavePath(name + ".json")))));
    }
    return snapshots;
}

TEST(MonoFormatter, ReadsAndRewritesWhatTheCodecWrites) {
    if (!Installed("mcs") || !Installed("mono")) {
        const char* ci = std::getenv("CI");
        if (ci && *ci) {
            FAIL() << "mono-mcs and mono-runtime are not installed (scripts/install-deps installs them); "
                      "CI is set, so this test does not skip";
        }
        GTEST_SKIP() << "mono-mcs and mono-runtime are not installed";
    }
    const fs::path folder = fs::temp_directory_path() / ("zoo-mono-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path program = folder / "ZooSave.exe";
    const fs::path sources = fs::path(ZOO_SOURCE_DIR) / "tests" / "state" / "mono";
    ASSERT_EQ(std::system(("mcs -nologo -out:" + Quoted(program) + " " + Quoted(sources / "SaveTypes.cs") +
                           " " + Quoted(sources / "ZooSaveCheck.cs"))
                              .c_str()),
              0);

    const auto snapshots = Snapshots();
    std::string files;
    for (const auto& [name, data] : snapshots) {
        engine::WriteFileAtomically(folder / (name + ".bin"),
                                    std::span<const std::uint8_t>(EncodeSave(data)));
        files += " " + Quoted(folder / (name + ".bin"));
    }
    ASSERT_EQ(std::system(("mono " + Quoted(program) + files).c_str()), 0);

    for (const auto& [name, data] : snapshots) {
        const fs::path written = folder / (name + ".bin");
        EXPECT_EQ(engine::Json::Parse(engine::ReadWholeFile(written.string() + ".json")), ToDumpJson(data))
            << name;
        EXPECT_EQ(nrbf::test::ReadFile(written.string() + ".net"), nrbf::test::ReadFile(written)) << name;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace zoo
