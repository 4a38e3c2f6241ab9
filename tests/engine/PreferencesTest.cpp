/*
 * Exercises a string key-value store kept in one JSON file, mostly by changing it through one
 * instance and then opening the same path with another to see what really reached the disk. Each
 * test works in its own temporary folder, so no files carry over. Failed writes and write counts
 * come from a hook that is installed into the file layer for the length of a scope, while captured
 * log output shows what the store reports as it loads or saves.
 */
#include "engine/system/Preferences.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace engine;

namespace {

struct TempFolder : zoo::test::TempFolder {
    TempFolder() : zoo::test::TempFolder("prefs-test") {}
};

using Values = std::map<std::string, std::string, std::less<>>;

// Shared between the hook and the test, so the test has to zero it before the calls it wants to
// count.
int writesStarted = 0;
// One write passes through several steps, so counting only Open makes it count once. Returning 0
// lets the step go ahead.
int CountWrites(FileStep step) {
    writesStarted += step == FileStep::Open ? 1 : 0;
    return 0;
}
// Fails at the last moment: the new content has been started elsewhere, but the rename that would
// put it in place reports an I/O error.
int FailRename(FileStep step) {
    return step == FileStep::Rename ? EIO : 0;
}

// Removes the hook even when a test leaves the block early. The destructor installs null instead
// of the previous hook, so these scopes must not be nested: the end of the inner one would also
// switch off the outer one.
class FaultHookScope {
public:
    explicit FaultHookScope(FileFaultHook hook) { SetFileFaultHook(hook); }
    ~FaultHookScope() { SetFileFaultHook(nullptr); }
};

TEST(Preferences, ArbitraryUtf8KeysAndValuesSurviveAReload) {
    TempFolder folder;
    const auto file = folder.path / Preferences::FileName;
    // Covers the empty key, the empty value, JSON escapes and text outside ASCII. The strings with
    // a NUL need their explicit lengths (3 + 1 + 6 = 10), since a plain literal would stop at the
    // NUL.
    const Values written{
        {"originalVersion", "1.0"},    {"", "empty key"},
        {"empty value", ""},           {"quotes \" and \\ backslash", "line\nbreak\ttab"},
        {"Zoë 🦓", "値 – ünïcødé"}, {std::string("nul\0inside", 10), std::string("a\0b", 3)}};
    {
        Preferences prefs(file);
        EXPECT_TRUE(prefs.Values().empty());
        for (const auto& [key, value] : written) {
            prefs.SetString(key, value);
        }
        // A key that is added and deleted, and a value that is set twice, must leave nothing extra
        // behind, so the reloaded map still equals the written one.
        prefs.SetString("doomed", "x");
        prefs.DeleteKey("doomed");
        prefs.SetString("originalVersion", "1.0");
    }
    // The first instance is gone by now and Save was not called, so the setters or the destructor
    // must have stored everything.
    Preferences reloaded(file);
    EXPECT_EQ(reloaded.Values(), written);
    EXPECT_FALSE(reloaded.HasKey("doomed"));
    EXPECT_EQ(reloaded.GetString("doomed", "fallback"), "fallback");
    EXPECT_EQ(reloaded.GetString("Zoë 🦓"), "値 – ünïcødé");
    EXPECT_TRUE(Json::Parse(ReadWholeFile(file)).IsObject());
}

TEST(Preferences, DamagedFileIsLoggedKeepsItsStringsAndIsReplaced) {
    struct Case {
        const char* content;
        Values kept;
        const char* problem;
    };
    // Text that does not parse, or whose top level is not an object, yields no values. An object
    // with members of other types keeps just its strings: here "a" survives while "b" and "c" are
    // dropped.
    const Case cases[] = {
        {"", {}, "line 1"},
        {"{\"a\": \"1\", ", {}, "line 1"},
        {"[\"a\", \"b\"]", {}, "found an array"},
        {"\"just text\"", {}, "found a string"},
        {"{\"a\": \"1\", \"b\": 2, \"c\": null}", {{"a", "1"}}, "\"b\" is an integer"},
        {"{\"a\": \"\xff\xfe\"}", {}, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempFolder folder;
        const auto file = folder.path / Preferences::FileName;
        WriteFileAtomically(file, std::string_view(c.content));
        // Must exist before the store is constructed, because loading, and so the warning, happens
        // in the constructor.
        LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(prefs.Values(), c.kept);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.problem));
        // Replaced at once: the next run reads a good file without a warning.
        prefs.SetString("after", "repair");
        // Without this the warnings of the first load would be counted against the reload.
        log.Clear();
        Preferences reloaded(file);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        Values expected = c.kept;
        expected["after"] = "repair";
        EXPECT_EQ(reloaded.Values(), expected);
    }
}

TEST(Preferences, TextThatIsNotUtf8IsRejectedNamingTheKey) {
    TempFolder folder;
    Preferences prefs(folder.path / Preferences::FileName);
    prefs.SetString("kept", "yes");
    // The first text has a lead byte followed by a byte that cannot continue it; the last is a
    // three-byte sequence cut off after two.
    const std::string badTexts[] = {"\xc3\x28", "\xed\xa0\x80" /* a surrogate */, "\xc0\xaf" /* overlong */,
                                    "\xe2\x82"};
    for (const std::string& bad : badTexts) {
        EXPECT_THROW(prefs.SetString(bad, "v"), std::invalid_argument);
        try {
            prefs.SetString("named", bad);
            ADD_FAILURE() << "accepted a bad value";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"named\""), std::string::npos) << e.what();
        }
    }
    // A rejected call must leave no trace, neither the bad key nor an entry for "named".
    EXPECT_EQ(prefs.Values(), (Values{{"kept", "yes"}}));
}

TEST(Preferences, WritesOnlyOnChangeAndRetriesAFailedWrite) {
    TempFolder folder;
    const auto file = folder.path / Preferences::FileName;
    Preferences prefs(file);
    {
        FaultHookScope counting(CountWrites);
        writesStarted = 0;
        prefs.SetString("a", "1");
        prefs.SetString("a", "1");
        prefs.DeleteKey("missing");
        EXPECT_TRUE(prefs.Save());
        // Four calls, one write: setting the same value again, deleting a missing key and saving
        // with nothing pending must not touch the file.
        EXPECT_EQ(writesStarted, 1);
    }
    {
        FaultHookScope failing(FailRename);
        LogCapture log;
        prefs.SetString("a", "2");
        EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
        EXPECT_EQ(prefs.GetString("a"), "2");
        EXPECT_FALSE(prefs.IsSaved());
        // The hook is still installed, so this retry fails as well. Memory now holds "2" while the
        // file still reads "1".
        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(Preferences(file).GetString("a"), "1");
    }
    // With the hook gone, the pending value goes out although no setter was called again.
    EXPECT_TRUE(prefs.Save());
    EXPECT_TRUE(prefs.IsSaved());
    EXPECT_EQ(Preferences(file).GetString("a"), "2");
}

} // namespace

namespace {

TEST(Preferences, AFileThatCannotBeOpenedIsNeverReplacedAndInterruptedWritesAreCleared) {
    struct Case {
        const char* name;
        // A failed ASSERT inside one of these functions returns from that function only, not from
        // the test.
        void (*make)(const std::filesystem::path& file);
        const char* problem;
    };
    const Case cases[] = {
        {"FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "is a FIFO, not a regular file"},
        {"directory", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
         "is a directory, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder.path / Preferences::FileName;
        c.make(file);
        const auto leftover = folder.path / ".prefs.json.Ab3xZ9";
        // The temporary stream closes at the end of the statement, so the half-written file is
        // complete on disk before the store starts.
        std::ofstream(leftover) << "{\"half\":";
        LogCapture log;
        Preferences prefs(file); // a FIFO must not block here
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem));
        prefs.SetString("key", "value");
        EXPECT_EQ(prefs.GetString("key"), "value") << "the change holds for the run";
        // Unlike a damaged file, which is overwritten, something that is not a regular file stays
        // in place, and the change lives in memory only.
        EXPECT_FALSE(prefs.IsSaved());
        EXPECT_FALSE(std::filesystem::is_regular_file(file)) << "not replaced";
        EXPECT_FALSE(std::filesystem::exists(leftover));
    }
}

} // namespace
