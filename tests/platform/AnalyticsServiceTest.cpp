/*
 * Tests the static analytics service from call to sink, then the text of a single JSON line.
 * Events recorded through the service reach the installed memory sinks and, once a data folder is
 * set, a file in that folder. The service and the engine clock are shared by the whole process, so
 * the fixture sets them up and puts them back around each test. The parameterized tests at the end
 * skip the service and hand an envelope and an event straight to ToJsonLine, comparing the whole
 * line.
 */
#include "platform/AnalyticsService.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "engine/base/SettableClock.h"
#include "platform/AnalyticsEnvelope.h"
#include "platform/MemoryAnalyticsSink.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogLevel;
using platform::AnalyticsEvent;
using platform::AnalyticsEventKind;
using platform::AnalyticsService;
using platform::AnalyticsSeverity;
using platform::MemoryAnalyticsSink;

class AnalyticsServiceTest : public ::testing::Test {
protected:
    // The clock goes in first, so the service starts on the fixed time that the expected
    // timestamps are written for.
    void SetUp() override {
        engine::Clock::SetCurrent(&clock);
        AnalyticsService::Initialize();
    }
    // Undoes whatever a test did to the shared state. The empty folder ends writing to this test's
    // files, and Initialize leaves the service running even after a test that shut it down. The
    // clock is a member of the fixture, so its pointer must be withdrawn before the fixture is
    // destroyed.
    void TearDown() override {
        AnalyticsService::SetDataFolder({});
        AnalyticsService::Initialize();
        engine::Clock::SetCurrent(nullptr);
        // One test takes away write permission. It has to come back here, because the temporary
        // folder is destroyed right after TearDown.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }

    std::vector<engine::Json> FileLines() const {
        return engine::Json::ParseLines(engine::ReadWholeFile(folder / "analytics.jsonl"));
    }

    // The members after the envelope's, as the game recorded them.
    static engine::Json Payload(const engine::Json& line) {
        // Copies the members in the order the line yields them, so comparing the dumped text
        // checks their order as well as their values.
        engine::Json payload = engine::Json::MakeObject();
        for (const auto& [key, value] : line.AsObject()) {
            if (key == "kind" || key == "id" || key == "value" || key == "severity" || key == "message") {
                payload.Set(key, value);
            }
        }
        return payload;
    }

    engine::SettableClock clock{DateTime(2026, 12, 20, 10, 0, 0, 0, DateTimeKind::Utc)};
    zoo::test::TempFolder temp{"zoo-analytics"};
    // Refers into temp and so must stay declared after it: members are initialized in the order of
    // their declaration.
    const std::filesystem::path& folder = temp.path;
};

// Four events are written with a pause after the first. A value is written in its shortest form,
// 5.0F as 5, and an event recorded without one has no value member at all, rather than a zero or a
// null.
TEST_F(AnalyticsServiceTest, AppendsOneJsonObjectALineToTheDataFolder) {
    AnalyticsService::SetDataFolder(folder);
    AnalyticsService::AddDesignEvent("AddedBoxes", 5.0F);
    // Moves the second event 1.5 seconds on, from 10:00:00.000 to 10:00:01.500, which shows that
    // the timestamp is taken per event and keeps its milliseconds.
    clock.Advance(engine::TimeSpan::FromMilliseconds(1500));
    AnalyticsService::AddDesignEvent("OpenedBox");
    AnalyticsService::AddErrorEvent(AnalyticsSeverity::Warning, "FailedPlayingVideo");
    AnalyticsService::AddDesignEvent("FeedAnimal", -0.25F);

    const std::vector<engine::Json> lines = FileLines();
    ASSERT_EQ(lines.size(), 4U);
    const char* const payloads[] = {
        R"({"kind":"design","id":"AddedBoxes","value":5})",
        R"({"kind":"design","id":"OpenedBox"})",
        R"({"kind":"error","severity":"warning","message":"FailedPlayingVideo"})",
        R"({"kind":"design","id":"FeedAnimal","value":-0.25})",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Payload(lines[i]).Dump(), payloads[i]);
        EXPECT_EQ(lines[i].Get("seq").AsInt(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(lines[i].Get("install_id").AsString(), lines[0].Get("install_id").AsString());
        EXPECT_EQ(lines[i].Get("schema").AsInt(), 1);
        EXPECT_EQ(lines[i].Get("platform").AsString(), "desktop");
    }
    EXPECT_EQ(lines[0].Get("client_utc").AsString(), "2026-12-20T10:00:00.000Z");
    EXPECT_EQ(lines[1].Get("client_utc").AsString(), "2026-12-20T10:00:01.500Z");
    EXPECT_NE(lines[0].Get("event_id").AsString(), lines[1].Get("event_id").AsString());
    // Appending, not rewriting: a second sink on the same folder keeps the earlier lines.
    AnalyticsService::SetDataFolder(folder);
    AnalyticsService::AddDesignEvent("OpenedBox");
    // The four earlier lines plus the new one. A sink that truncated the file on opening would
    // leave 1.
    EXPECT_EQ(FileLines().size(), 5U);
}

TEST_F(AnalyticsServiceTest, WithoutADataFolderEventsReachOnlyTheInstalledSinks) {
    // Constructing the sink is enough to install it, and its destructor takes it out again.
    MemoryAnalyticsSink sink;
    AnalyticsService::AddDesignEvent("IslandFinished:Island_1");
    AnalyticsService::AddErrorEvent(AnalyticsSeverity::Warning, "message");

    ASSERT_EQ(sink.Events().size(), 2U);
    EXPECT_EQ(sink.Events()[0].Kind, AnalyticsEventKind::Design);
    EXPECT_EQ(sink.Events()[0].Id, "IslandFinished:Island_1");
    EXPECT_FALSE(sink.Events()[0].Value.has_value());
    // Exact equality works because the settable clock stands still until a test moves it.
    EXPECT_EQ(sink.Events()[0].Utc, clock.UtcNow());
    EXPECT_EQ(sink.Events()[1].Kind, AnalyticsEventKind::Error);
    EXPECT_EQ(sink.Events()[1].Severity, AnalyticsSeverity::Warning);
    EXPECT_EQ(sink.Events()[1].Message, "message");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(AnalyticsServiceTest, EventsBeforeInitializeAreDroppedWithOneWarning) {
    AnalyticsService::SetDataFolder(folder);
    MemoryAnalyticsSink sink;
    engine::LogCapture log;
    // Comes after the folder and the sink are in place, so the events are lost because of the
    // shutdown and not for want of a receiver.
    AnalyticsService::Shutdown();

    AnalyticsService::AddDesignEvent("OpenedBox");
    AnalyticsService::AddDesignEvent("OpenedBox");
    EXPECT_TRUE(sink.Events().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
    // Two events are dropped but one warning is logged, so a game that records early does not
    // flood its log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OpenedBox"));

    AnalyticsService::Initialize();
    AnalyticsService::AddDesignEvent("OpenedBox");
    // The count is 1, not 3: dropped events are not replayed. The sink was installed before the
    // shutdown, so its registration outlives Shutdown and Initialize.
    EXPECT_EQ(sink.Count("OpenedBox"), 1);
}

TEST_F(AnalyticsServiceTest, ARemovedSinkHearsNothingMore) {
    auto sink = std::make_unique<MemoryAnalyticsSink>();
    AnalyticsService::AddDesignEvent("OpenedBox");
    sink.reset(); // its destructor removes it; sending now must not touch it
    MemoryAnalyticsSink other;
    AnalyticsService::AddDesignEvent("OpenedBox");
    // This sink was installed after the first event, so it hears just the second. The second send
    // also has to get past the place of the destroyed sink.
    EXPECT_EQ(other.Count("OpenedBox"), 1);
}

TEST_F(AnalyticsServiceTest, AFileThatCannotBeWrittenCostsTheEventsAndOneWarning) {
    if (::geteuid() == 0) {
        // Root writes into a read-only folder anyway; a folder that does not exist fails for everyone.
        AnalyticsService::SetDataFolder(folder / "missing");
    } else {
        // Read and execute stay so that the folder can still be entered and listed, while creating
        // a file in it fails.
        std::filesystem::permissions(folder,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        AnalyticsService::SetDataFolder(folder);
    }
    MemoryAnalyticsSink sink;
    // Created after SetDataFolder, so the one warning counted below comes from recording the
    // events and not from choosing the folder.
    engine::LogCapture log;
    AnalyticsService::AddDesignEvent("OpenedBox");
    AnalyticsService::AddDesignEvent("OpenedBox");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "analytics.jsonl"));
    EXPECT_EQ(sink.Count("OpenedBox"), 2); // the other sinks still hear every event
}

// A design event without an id is stopped in the service, before any sink sees it. Error events
// are another matter, as they carry a message instead of an id.
TEST_F(AnalyticsServiceTest, AnEmptyIdIsDroppedWithAWarning) {
    MemoryAnalyticsSink sink;
    engine::LogCapture log;
    AnalyticsService::AddDesignEvent("");
    EXPECT_TRUE(sink.Events().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// One event with the text expected for it. The json member holds just the part after the envelope,
// without the closing brace, which the test adds.
struct LineCase {
    const char* name;
    AnalyticsEvent event;
    const char* json;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// Leaving out the value gives an event with no value member in its line. The time is fixed because
// the expected text in the test spells out the same client_utc for every case.
AnalyticsEvent Design(std::string id, std::optional<float> value = std::nullopt) {
    AnalyticsEvent event;
    event.Utc = DateTime(2026, 12, 20, 10, 0, 0, 0, DateTimeKind::Utc);
    event.Id = std::move(id);
    event.Value = value;
    return event;
}

// Starts from Design to get the same fixed time. The empty id does no harm, since a line of the
// error kind has severity and message in place of id and value.
AnalyticsEvent Error(AnalyticsSeverity severity, std::string message) {
    AnalyticsEvent event = Design("");
    event.Kind = AnalyticsEventKind::Error;
    event.Severity = severity;
    event.Message = std::move(message);
    return event;
}

class JsonLineTest : public ::testing::TestWithParam<LineCase> {};

// The envelope is the same for all cases, so a difference points at the event's part of the line.
// Comparing the full text also fixes the order of the members, which a comparison of parsed
// objects could miss.
TEST_P(JsonLineTest, IsValidJsonInTheDocumentedForm) {
    platform::AnalyticsEnvelope envelope;
    envelope.EventId = "0b4f6e2a-8c1d-4e5f-9a7b-3c2d1e0f9a8b";
    envelope.InstallId = "5d6e7f80-91a2-4b3c-8d4e-5f60718293a4";
    envelope.SessionId = "c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f";
    envelope.Seq = 42;
    envelope.AppVersion = "1.0.0";
    envelope.Platform = "desktop";
    envelope.Build = "release";
    const std::string line = platform::ToJsonLine(envelope, GetParam().event);
    EXPECT_EQ(line, std::string(R"({"schema":1,"event_id":"0b4f6e2a-8c1d-4e5f-9a7b-3c2d1e0f9a8b",)"
                                R"("install_id":"5d6e7f80-91a2-4b3c-8d4e-5f60718293a4",)"
                                R"("session_id":"c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f","seq":42,)"
                                R"("client_utc":"2026-12-20T10:00:00.000Z","app_version":"1.0.0",)"
                                R"("platform":"desktop","build":"release",)") +
                        GetParam().json + "}");
    // The expected text is written by hand and could itself be malformed, so the line is parsed as
    // well.
    EXPECT_NO_THROW(engine::Json::Parse(line)) << line;
}

// JSON has no NaN or infinity, so both become null. 0.1F is written as 0.1, the shortest text that
// reads back as the same float, not as its longer exact value. Valid UTF-8 passes unchanged, while
// invalid input gets one U+FFFD per byte: in BrokenUtf8IsReplaced the lone C3 gives one and the
// bracket after it survives, then the five bytes of two cut-off sequences give five. The overlong
// and surrogate forms likewise turn 2 + 3 bytes into five replacements.
INSTANTIATE_TEST_SUITE_P(
    Events, JsonLineTest,
    ::testing::Values(
        LineCase{"WholeValue", Design("AddedBoxes", 5.0F), R"("kind":"design","id":"AddedBoxes","value":5)"},
        LineCase{"ShortestFraction", Design("FeedAnimal", 0.1F),
                 R"("kind":"design","id":"FeedAnimal","value":0.1)"},
        LineCase{"NotANumber", Design("FeedAnimal", std::numeric_limits<float>::quiet_NaN()),
                 R"("kind":"design","id":"FeedAnimal","value":null)"},
        LineCase{"Infinite", Design("FeedAnimal", -std::numeric_limits<float>::infinity()),
                 R"("kind":"design","id":"FeedAnimal","value":null)"},
        LineCase{"QuoteAndBackslash", Design("OpenLink:a\"b\\c"),
                 R"("kind":"design","id":"OpenLink:a\"b\\c")"},
        LineCase{"ControlCharacters", Design("OpenLink:\n\t\r\b\f\x01\x1f\x7f"),
                 R"("kind":"design","id":"OpenLink:\n\t\r\b\f\u0001\u001f\u007f")"},
        LineCase{"Utf8PassesThrough", Design("OpenLink:\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA6\x93"),
                 "\"kind\":\"design\",\"id\":\"OpenLink:\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA6\x93\""},
        LineCase{"BrokenUtf8IsReplaced", Design("OpenLink:\xC3(\xE2\x82\xF0\x9F\xA6"),
                 R"("kind":"design","id":"OpenLink:\ufffd(\ufffd\ufffd\ufffd\ufffd\ufffd")"},
        LineCase{"OverlongAndSurrogateAreReplaced", Design("OpenLink:\xC0\xAF\xED\xA0\x80"),
                 R"("kind":"design","id":"OpenLink:\ufffd\ufffd\ufffd\ufffd\ufffd")"},
        LineCase{"ErrorEvent", Error(AnalyticsSeverity::Warning, "say \"no\""),
                 R"("kind":"error","severity":"warning","message":"say \"no\"")"},
        LineCase{"CriticalError", Error(AnalyticsSeverity::Critical, ""),
                 R"("kind":"error","severity":"critical","message":"")"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace
