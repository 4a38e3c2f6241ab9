/*
 * Runs the save tool in-process through RunSaveTool, with string streams in place of the console,
 * and checks exit codes and exact messages. Round trips feed known dumps to `write` and read the
 * result back with `dump` and `check`. Other tests edit a decoded fixture, encode it again and
 * look at what `check` says the game would make of it. The fixture gives each test an empty folder
 * of its own and removes it afterwards.
 */
#include "app/SaveTool.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/system/Application.h"
#include "nrbf/StreamBuilder.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"
#include "state/SaveFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zoo {
namespace {

namespace fs = std::filesystem;
using nrbf::test::FixturePath;

// The exit codes the tests expect are 0 for success, 1 for a file or input that is refused, and 2
// for wrong usage.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// The input stands for standard input, which `write` reads its JSON from.
ToolRun Tool(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunSaveTool(args, in, out, err);
    return {code, out.str(), err.str()};
}

class SaveTool : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the name, which works because TearDown removes
        // the folder in between.
        folder = fs::temp_directory_path() / ("zoo-save-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(SaveTool, DumpsWritesAndChecksTheFixtures) {
    for (const auto& name : nrbf::test::FixtureNames()) {
        const std::string dump = engine::ReadWholeFile(FixturePath(name + ".json"));
        const ToolRun printed = Tool({"dump", FixturePath(name + ".bin").string()});
        EXPECT_EQ(printed.code, 0) << printed.err;
        // The text must match to the byte here, layout included; the unusual saves below are
        // compared as parsed JSON instead.
        EXPECT_EQ(printed.out, dump);

        const fs::path file = folder / "gsf.bin";
        const ToolRun written = Tool({"write", file.string()}, dump);
        EXPECT_EQ(written.code, 0) << written.err;
        EXPECT_EQ(Tool({"dump", file.string()}).out, dump);
        EXPECT_EQ(Tool({"check", file.string()}).out, "ok\n");
    }
    // Every fixture was written over the same gsf.bin, so one entry must remain. A second one
    // would be a temporary that the writer left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              1); // no temporary left
}

// What the game's .NET formatter reads without complaint is a save the game keeps: the dump is that
// formatter's own reading, and what `write` makes of it reads back the same.
TEST_F(SaveTool, DumpsWritesAndChecksTheUnusualSavesAsDotNetReadsThem) {
    for (const auto& name : nrbf::test::UnusualSaveNames()) {
        SCOPED_TRACE(name);
        const fs::path stream = nrbf::test::UnusualSavePath(name + ".bin");
        const std::string dump = engine::ReadWholeFile(nrbf::test::UnusualSavePath(name + ".json"));
        EXPECT_EQ(Tool({"check", stream.string()}).out, "ok\n");
        const ToolRun printed = Tool({"dump", stream.string()});
        EXPECT_EQ(printed.code, 0) << printed.err;
        EXPECT_EQ(engine::Json::Parse(printed.out), engine::Json::Parse(dump));

        const fs::path file = folder / (name + ".bin");
        const ToolRun written = Tool({"write", file.string()}, dump);
        EXPECT_EQ(written.code, 0) << written.err;
        EXPECT_EQ(engine::Json::Parse(Tool({"dump", file.string()}).out), engine::Json::Parse(dump));
        EXPECT_EQ(Tool({"check", file.string()}).out, "ok\n");
    }
}

TEST_F(SaveTool, CheckSaysWhyTheGameWouldStartANewGame) {
    const fs::path file = folder / "gsf.bin";
    // Nothing has been written yet, so the path names no file.
    const ToolRun missing = Tool({"check", file.string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "no save file at " + file.string() + ": the game would start a new game\n");

    sGameData data = DecodeSave(nrbf::test::ReadFile(FixturePath("island-one.bin")));
    // Index 3 goes first and the last entry second. Two enclosures are now missing, yet the
    // message expected below names the Elephant alone.
    data.enclosures.erase(data.enclosures.begin() + 3); // Elephant
    data.enclosures.pop_back();                         // Turtle
    engine::WriteFileAtomically(file, std::span<const std::uint8_t>(EncodeSave(data)));
    const ToolRun lacking = Tool({"check", file.string()});
    EXPECT_EQ(lacking.code, 1);
    EXPECT_EQ(lacking.out, "the game would start a new game:\n"
                           "  cannot load the saved game \"" +
                               file.string() +
                               "\"\n"
                               "  the saved game has no entry for the Elephant enclosure\n");

    engine::WriteFileAtomically(file, std::string_view("not a save"));
    const ToolRun broken = Tool({"check", file.string()});
    EXPECT_EQ(broken.code, 1);
    // `check` reports on standard output, with each cause indented under the one before; `dump`
    // puts its error on standard error.
    EXPECT_NE(broken.out.find(
                  "  the save file is not a readable MS-NRBF stream\n  offset 0: not an MS-NRBF stream"),
              std::string::npos)
        << broken.out;
    const ToolRun dumped = Tool({"dump", file.string()});
    EXPECT_EQ(dumped.code, 1);
    // Record type 110 is the first byte of "not a save", the letter n in ASCII, where a real
    // stream starts with 0.
    EXPECT_EQ(dumped.err,
              "zoo-save: " + file.string() +
                  ": the save file is not a readable MS-NRBF stream\n"
                  "  because: offset 0: not an MS-NRBF stream: it starts with record type 110, not a "
                  "SerializationHeader (0)\n");
}

TEST_F(SaveTool, CheckNamesWhatTheGameLoadsOtherwiseThanStored) {
    sGameData data = DecodeSave(nrbf::test::ReadFile(FixturePath("mid-game.bin")));
    // Adds a copy of the entry at index 3 under the number 14, which the layout doesn't have. The
    // next line changes the kind inside the copy too, so that key and content agree.
    data.enclosures.emplace_back(static_cast<AnimalKind>(14), data.enclosures[3].second);
    data.enclosures.back().second.animalKind = static_cast<AnimalKind>(14);
    data.enclosures[0].second.maxNumAnimals = 2; // Zebra, three animals
    data.enclosures[1].second.maxNumAnimals = 5; // Tiger
    // Five places are saved with animals in the first and the last. The enclosure loads with 3
    // places, so slot 4 no longer exists and the two animals move together into slots 0 and 1.
    data.enclosures[1].second.enclosedAnimals = {0, 4};
    // Keeps the expiration list as long as the five places saved above.
    data.enclosures[1].second.animalLifeExpiration->resize(5);
    const fs::path file = folder / "gsf.bin";
    engine::WriteFileAtomically(file, std::span<const std::uint8_t>(EncodeSave(data)));
    const ToolRun checked = Tool({"check", file.string()});
    // Differences that loading settles are notes, not failures: the code stays 0 and the notes
    // follow "ok".
    EXPECT_EQ(checked.code, 0);
    EXPECT_EQ(checked.out, "ok\n"
                           "  the Zebra enclosure was saved with 2 places: it loads with 3\n"
                           "  the Tiger enclosure was saved with 5 places: it loads with 3\n"
                           "  the Tiger enclosure's animals in slots 0, 4 load in slots 0, 1\n"
                           "  the entry for 14 is of no enclosure of the game's layout: it is ignored\n");
}

TEST_F(SaveTool, RefusesBadInputAndUsage) {
    const fs::path file = folder / "gsf.bin";
    // Column 20 is the t of "tru": two spaces, fifteen characters of quoted name, a colon and a
    // space come before it.
    const ToolRun badJson = Tool({"write", file.string()}, "{\n  \"waitingReward\": tru\n}");
    EXPECT_EQ(badJson.code, 1);
    EXPECT_EQ(badJson.err, "zoo-save: standard input: line 2, column 20: expected a value\n");
    std::string dump = engine::ReadWholeFile(FixturePath("new-game.json"));
    // Still valid JSON, but the first boolean is now a number, so the refusal comes from the
    // field's type and names the field.
    dump.replace(dump.find("false"), 5, "1");
    const ToolRun badField = Tool({"write", file.string()}, dump);
    EXPECT_EQ(badField.code, 1);
    EXPECT_EQ(badField.err,
              "zoo-save: standard input: waitingReward: expected a boolean, found an integer\n");
    // Both writes were refused before they created the target.
    EXPECT_FALSE(fs::exists(file));

    const ToolRun noFile = Tool({"dump", (folder / "none.bin").string()});
    EXPECT_EQ(noFile.code, 1);
    EXPECT_NE(noFile.err.find("none.bin"), std::string::npos) << noFile.err;

    // In turn: no command, a command without its file, an unknown command, and one argument too
    // many.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"dump"}, {"print", "x"}, {"dump", "a", "b"}}) {
        const ToolRun usage = Tool(args);
        EXPECT_EQ(usage.code, 2);
        EXPECT_NE(usage.err.find("usage: zoo-save dump FILE"), std::string::npos);
    }
    EXPECT_EQ(Tool({"--help"}).code, 0);
    const ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "zoo-save (Zoo Isles) " + engine::Application::BuildVersion() + "\n");
}

} // namespace
} // namespace zoo

namespace zoo {
namespace {

// Each case makes something at the same path that is not a usable save, then expects both reading
// commands to refuse it with the reason.
TEST_F(SaveTool, OddFilesAreRefusedAtOnceNamingWhatTheyAre) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a FIFO, not a regular file"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); },
         "is a directory, not a regular file"},
        {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device, not a regular file"},
        {"too large",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary).close();
             // Extends the empty file to one byte over the limit without writing that much data
             // from here. The message below spells the limit out, 16 * 1024 * 1024 = 16777216, so
             // the two must change together.
             fs::resize_file(p, zoo::SaveFile::MaxBytes + 1);
         },
         "is larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "odd.bin";
        c.make(file);
        // A FIFO would block both commands forever if they waited for a writer.
        for (const char* command : {"check", "dump"}) {
            const ToolRun run = Tool({command, file.string()});
            EXPECT_EQ(run.code, 1);
            // The two streams are joined because `check` and `dump` report on different ones.
            EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
        }
        // Frees the path for the next case. For the symbolic link this removes the link itself,
        // not the device it points to.
        fs::remove_all(file);
    }
}

} // namespace
} // namespace zoo
