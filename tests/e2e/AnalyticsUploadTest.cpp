/*
 * Plays scripts in the real game program and checks which analytics events reach a local receiver
 * that can be told to misbehave. Start, Wait and Play run the program, and Consent writes the
 * preference that allows sharing. Deduplicated and ExpectWhole then check the received lines for
 * schema, duplicates and gaps. The local record, analytics.jsonl, is the reference for what should
 * arrive. The last test checks the schema alone, over all the end-to-end scripts.
 */
#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "support/AnalyticsReceiver.h"
#include "support/ChildProgram.h"
#include "support/JsonSchema.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Answer = zoo::test::AnalyticsReceiver::Answer;

const fs::path SourceTree = ZOO_SOURCE_DIR;
const fs::path Program = ZOO_PROGRAM;
const fs::path Scripts = SourceTree / "tests" / "e2e";

// Read and parsed on first use, then shared by all later checks.
const engine::Json& EventSchema() {
    static const engine::Json schema =
        engine::Json::Parse(engine::ReadWholeFile(SourceTree / "docs" / "analytics-event.schema.json"));
    return schema;
}

// The real program, headless, on a data folder; its error output lands in stderr.txt there.
pid_t Start(const fs::path& folder, const std::string& script, const std::vector<std::string>& more = {}) {
    // The folder must exist by now, since the program's error output goes to a file in it.
    std::vector<std::string> arguments{"--data-dir", folder.string(), "--script",
                                       (Scripts / script).string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return zoo::test::StartProgram(Program, arguments, folder / "stderr.txt");
}

// Gives the exit code, or 128 plus the signal number for a program that was killed.
int Wait(pid_t pid) {
    return zoo::test::WaitForProgram(pid);
}

int Play(const fs::path& folder, const std::string& script, const std::vector<std::string>& more = {}) {
    return Wait(Start(folder, script, more));
}

// Replaces the whole preferences file, so other settings in it are lost. The answer is stored as a
// JSON string, not as a boolean.
void Consent(const fs::path& folder, const std::string& answer = "true") {
    fs::create_directories(folder);
    std::ofstream(folder / "prefs.json", std::ios::trunc) << R"({"analyticsConsent":")" << answer << "\"}";
}

// The received lines by seq, one per event_id: what a server that removes duplicates keeps.
std::map<std::int64_t, engine::Json> Deduplicated(const std::vector<std::string>& lines) {
    std::map<std::string, engine::Json> byEventId;
    for (const std::string& text : lines) {
        const engine::Json line = engine::Json::Parse(text);
        EXPECT_EQ(zoo::test::SchemaProblem(EventSchema(), line), "") << text;
        // emplace keeps the first line of an event_id and ignores later ones; the schema check
        // above still covers the repeats.
        byEventId.emplace(line.Get("event_id").AsString(), line);
    }
    std::map<std::int64_t, engine::Json> bySeq;
    for (const auto& [id, line] : byEventId) {
        // Repeats are gone by now, so a seq already taken means that two different events were
        // given the same number.
        EXPECT_TRUE(bySeq.emplace(line.Get("seq").AsInt(), line).second)
            << "two events share seq " << line.Get("seq").AsInt();
    }
    return bySeq;
}

// Seq runs 1, 2, 3 … with no gap, all from one install.
void ExpectWhole(const std::map<std::int64_t, engine::Json>& bySeq) {
    ASSERT_FALSE(bySeq.empty());
    EXPECT_EQ(bySeq.begin()->first, 1);
    // The keys are unique and sorted, so starting at 1 and ending at the size rules out a gap: 1,
    // 2, 4 has size 3 but ends at 4.
    EXPECT_EQ(bySeq.rbegin()->first, static_cast<std::int64_t>(bySeq.size())) << "a gap in seq";
    for (const auto& [seq, line] : bySeq) {
        EXPECT_EQ(line.Get("install_id"), bySeq.begin()->second.Get("install_id"));
    }
}

// Reduces each event to its kind and its id, or its message when it has no id. Event and session
// ids differ between two plays of the same scripts, so whole lines could not be compared.
std::vector<std::string> Ids(const std::vector<engine::Json>& lines) {
    std::vector<std::string> ids;
    for (const engine::Json& line : lines) {
        ids.push_back(line.Get("kind").AsString() + " " +
                      (line.Find("id") ? line.Get("id").AsString() : line.Get("message").AsString()));
    }
    return ids;
}

class AnalyticsUpload : public ::testing::Test {
protected:
    zoo::test::TempFolder temp{"zoo-upload-e2e"};
    // Built from temp, so it must stay declared after it. The folder is not created here; Consent
    // or the test does that.
    const fs::path folder = temp / "data";
};

// Two sessions against a server that fails its first batches (a 500, a dropped connection, a reply
// lost after it kept the batch): every event still arrives, the duplicates go by event_id, and what
// is left is the local record of the same play, in order.
TEST_F(AnalyticsUpload, TwoSessionsReachAServerThatFailsFirst) {
    zoo::test::AnalyticsReceiver receiver({Answer::ServerError, Answer::Drop, Answer::LoseReply});
    Consent(folder);
    const std::vector<std::string> endpoint{"--analytics-endpoint", receiver.Address()};
    ASSERT_EQ(Play(folder, "onboarding.script", endpoint), 0) << engine::ReadWholeFile(folder / "stderr.txt");
    ASSERT_EQ(Play(folder, "pause.script", endpoint), 0) << engine::ReadWholeFile(folder / "stderr.txt");

    const auto bySeq = Deduplicated(receiver.Lines());
    ExpectWhole(bySeq);
    // Three spoiled answers and at least one good one.
    EXPECT_GE(receiver.Requests(), 4);
    EXPECT_GT(receiver.Lines().size(), bySeq.size()) << "the batch whose reply was lost came twice";
    std::set<std::string> sessions;
    std::vector<engine::Json> received;
    for (const auto& [seq, line] : bySeq) {
        sessions.insert(line.Get("session_id").AsString());
        received.push_back(line);
    }
    EXPECT_EQ(sessions.size(), 2U);
    EXPECT_EQ(engine::ReadWholeFile(folder / "analytics.jsonl"), "") << "what the server took is trimmed";

    // Plays the same two scripts again without consent. Nothing is sent, so nothing is trimmed,
    // and the file keeps both sessions as the order to compare with.
    const fs::path local = temp / "local";
    Consent(local, "false");
    ASSERT_EQ(Play(local, "onboarding.script", endpoint), 0);
    ASSERT_EQ(Play(local, "pause.script"), 0);
    EXPECT_EQ(Ids(received), Ids(engine::Json::ParseLines(engine::ReadWholeFile(local / "analytics.jsonl"))));
}

// Killed while its batch is on the wire, the game loses nothing: the lines wait, unacknowledged, and
// the next launch sends them.
TEST_F(AnalyticsUpload, AKillMidUploadLosesNothing) {
    zoo::test::AnalyticsReceiver receiver({Answer::Hang});
    Consent(folder);
    const std::vector<std::string> endpoint{"--analytics-endpoint", receiver.Address()};
    const pid_t game = Start(folder, "onboarding.script", endpoint);
    // Waits for the request to arrive, so that the kill falls during the upload. The result is
    // asserted only after the kill and the wait, so a failure here doesn't leave the game running.
    const bool onTheWire = receiver.WaitUntil([](const auto& r) { return r.Requests() == 1; });
    ::kill(game, SIGKILL);
    // SIGKILL is 9, so the code is 137.
    EXPECT_EQ(Wait(game), 128 + SIGKILL);
    ASSERT_TRUE(onTheWire);
    // Read before the next launch, which adds its own events and trims what the server has taken.
    const auto recorded = engine::Json::ParseLines(engine::ReadWholeFile(folder / "analytics.jsonl"));
    ASSERT_FALSE(recorded.empty());

    ASSERT_EQ(Play(folder, "pause.script", endpoint), 0) << engine::ReadWholeFile(folder / "stderr.txt");
    const auto bySeq = Deduplicated(receiver.Lines());
    ExpectWhole(bySeq);
    // The second session adds events to those the killed one had recorded.
    EXPECT_GT(bySeq.size(), recorded.size());
    // The event goes out under the id it was recorded with; a new id would keep a server from
    // recognizing a repeat.
    EXPECT_EQ(bySeq.at(1).Get("event_id"), recorded.front().Get("event_id"));
}

// The cases share one receiver, and its request count is checked once, after all of them. Each
// plays in its own folder, named after the case.
TEST_F(AnalyticsUpload, WithoutConsentOrWithoutAnEndpointNothingLeaves) {
    zoo::test::AnalyticsReceiver receiver;
    const std::vector<std::string> endpoint{"--analytics-endpoint", receiver.Address()};
    struct Case {
        const char* name;
        const char* consent;
        bool withEndpoint;
    };
    for (const Case& c : {Case{"consent unset", nullptr, true}, Case{"consent refused", "false", true},
                          Case{"no endpoint", "true", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path data = temp / c.name;
        fs::create_directories(data);
        // With consent unset no preferences file is written at all, which is a different case from
        // a stored refusal.
        if (c.consent) {
            Consent(data, c.consent);
        }
        ASSERT_EQ(Play(data, "onboarding.script", c.withEndpoint ? endpoint : std::vector<std::string>{}), 0);
        EXPECT_FALSE(engine::Json::ParseLines(engine::ReadWholeFile(data / "analytics.jsonl")).empty())
            << "the local record keeps every event";
    }
    EXPECT_EQ(receiver.Requests(), 0);
}

// The switch beside the sound note is the player's consent: turned on, what waited leaves, and the
// answer holds for the next launch.
TEST_F(AnalyticsUpload, TheSwitchInTheTopBarTurnsSharingOn) {
    zoo::test::AnalyticsReceiver receiver;
    const std::vector<std::string> endpoint{"--analytics-endpoint", receiver.Address()};
    fs::create_directories(folder);
    ASSERT_EQ(Play(folder, "onboarding.script", endpoint), 0);
    // There is no preferences file yet, so the first session is recorded but not sent.
    ASSERT_EQ(receiver.Requests(), 0);
    const auto recorded = engine::Json::ParseLines(engine::ReadWholeFile(folder / "analytics.jsonl"));

    ASSERT_EQ(Play(folder, "analytics-consent.script", endpoint), 0)
        << engine::ReadWholeFile(folder / "stderr.txt");
    const auto bySeq = Deduplicated(receiver.Lines());
    ExpectWhole(bySeq);
    // The first session's events must be among those that arrive, not just the ones that follow
    // the switch.
    EXPECT_GE(bySeq.size(), recorded.size());
    const engine::Json prefs = engine::Json::Parse(engine::ReadWholeFile(folder / "prefs.json"));
    // Read from disk after the program has ended, so this is the answer the next launch will find.
    EXPECT_EQ(prefs.Get("analyticsConsent").AsString(), "true");
}

TEST_F(AnalyticsUpload, AMalformedEndpointIsRefusedAtStart) {
    fs::create_directories(folder);
    // A bad address on the command line ends with code 2; one from the preferences, below, ends
    // with 3.
    EXPECT_EQ(Play(folder, "start.script", {"--analytics-endpoint", "ftp://collector.example/events"}), 2);
    EXPECT_NE(engine::ReadWholeFile(folder / "stderr.txt").find("is not an http:// or https:// address"),
              std::string::npos);
    // This address has an accepted scheme and a port but an empty host. The next launch passes no
    // endpoint argument, so the value is taken from here.
    std::ofstream(folder / "prefs.json", std::ios::trunc) << R"({"analyticsEndpoint":"https://:8123/"})";
    EXPECT_EQ(Play(folder, "start.script"), 3);
    const std::string errors = engine::ReadWholeFile(folder / "stderr.txt");
    EXPECT_NE(errors.find("prefs.json: \"analyticsEndpoint\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("has no host"), std::string::npos) << errors;
}

// Every event the end-to-end scripts make the game record fits the published schema.
TEST(AnalyticsEnvelope, EveryEventTheScriptsRecordFitsTheSchema) {
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(Scripts)) {
        if (entry.path().extension() != ".script") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        zoo::test::TestScene driver(zoo::test::ForScripts());
        // Some scripts expect a save of their own or fail on purpose; their events count all the same.
        (void)driver.Play(entry.path().filename().string());
        std::string text;
        try {
            text = engine::ReadWholeFile(driver.DataFolder() / "analytics.jsonl");
        } catch (const engine::FileReadError&) {
            // A script that left no record has nothing to check.
            continue;
        }
        for (const engine::Json& line : engine::Json::ParseLines(text)) {
            EXPECT_EQ(zoo::test::SchemaProblem(EventSchema(), line), "") << line.Dump();
            ++checked;
        }
    }
    // Keeps the test from passing on nothing, for example when the folder holds no scripts or the
    // records come out empty.
    EXPECT_GT(checked, 100);
}

} // namespace
