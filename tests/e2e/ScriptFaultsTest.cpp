// Scripted play is how we test the game, so a mistyped script must stop with the line at fault
// instead of passing or failing somewhere else.
#include "session/ScriptRunner.h"
#include "support/TestScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using testing::HasSubstr;
using testing::StartsWith;
using zoo::ScriptError;
using zoo::test::TestScene;

// One script and the error it must raise. The line and the quote build the exact start of the
// message, while the problem may stand anywhere in it.
struct BadScript {
    const char* name;
    // A std::string rather than a C string, because the BinaryLine row holds a zero byte in the
    // middle, where a C string would end.
    std::string script;
    // The line at fault and how the message quotes it.
    int line;
    // Not always the raw line: a long word is cut to its first 24 characters and "...", and a zero
    // byte is shown as \x00.
    std::string quote;
    std::string problem;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// BadScript. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const BadScript& row, std::ostream* out) {
    *out << row.name;
}

// The rows run as BadLines/ScriptFaults, a different suite name from the plain ScriptFaults of the
// tests further down, so the two can have different fixture classes.
class ScriptFaults : public testing::TestWithParam<BadScript> {};

TEST_P(ScriptFaults, StopTheScriptAtTheLineAtFault) {
    const BadScript& row = GetParam();
    TestScene driver(zoo::test::ForScripts());
    zoo::ScriptRunner runner(driver.Session(), nullptr);
    std::istringstream script(row.script);
    try {
        runner.Run(script, "bad.script");
        // Reached when Run returns without throwing. An exception of another type passes the catch
        // below and GoogleTest reports it as a failure too.
        FAIL() << "the script ran to its end";
    } catch (const ScriptError& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.GetKind(), ScriptError::Kind::BadLine) << message;
        // For HexSeconds the message must start with "bad.script:2: wait 0x10: ". The closing
        // colon pins the end of the quote, so a quote that runs on fails.
        EXPECT_THAT(message, StartsWith("bad.script:" + std::to_string(row.line) + ": " + row.quote + ": "));
        EXPECT_THAT(message, HasSubstr(row.problem));
        // Matters for LongLine, whose word alone would add 100,000 characters if the message
        // echoed it.
        EXPECT_LT(message.size(), 300u) << "the message repeats too much of the line";
    }
}

// Behind the 16 characters of "expect dialogue " this makes a line of 100,016 bytes, well past the
// 4096 that a line may have.
const std::string LongWord(100'000, 'x');

INSTANTIATE_TEST_SUITE_P(
    BadLines, ScriptFaults,
    testing::Values(
        BadScript{"SeedWithJunk", "seed 12abc\n", 1, "seed 12abc", "\"12abc\" is not a seed"},
        BadScript{"NegativeSeed", "seed -1\n", 1, "seed -1", "\"-1\" is not a seed"},
        BadScript{"HexSeconds", "frames 1\nwait 0x10\n", 2, "wait 0x10",
                  "\"0x10\" is not a number of seconds"},
        BadScript{"ExponentSeconds", "wait 1e1\n", 1, "wait 1e1", "\"1e1\" is not a number of seconds"},
        BadScript{"FractionOfAFrame", "frames 2.5\n", 1, "frames 2.5", "\"2.5\" is not a number of frames"},
        BadScript{"ExponentDays", "\nadvance 1e9d\n", 2, "advance 1e9d", "\"1e9d\" is not a duration"},
        BadScript{"PastTheCalendar", "advance 9000000d\n", 1, "advance 9000000d", "past the year 9999"},
        BadScript{"WaitPastTheCalendar", "clock 9999-12-31T23:59:00Z\nwait 30\nwait 60\n", 3, "wait 60",
                  "\"60\" runs the clock past the year 9999"},
        BadScript{"FramesPastTheCalendar", "clock 9999-12-31T23:59:00Z\nframes 3600\n", 2, "frames 3600",
                  "\"3600\" runs the clock past the year 9999"},
        BadScript{"ExponentDrag", "drag box 1e2 0\n", 1, "drag box 1e2 0",
                  "\"1e2\" is not a number of pixels"},
        BadScript{"SlotWithJunk", "frames 1\ntap feed:Zebra:0junk\n", 2, "tap feed:Zebra:0junk",
                  "no slot \"0junk\""},
        BadScript{"QueriedSlotWithJunk", "frames 1\nexpect health Zebra 0junk 1\n", 2,
                  "expect health Zebra 0junk 1", "no slot \"0junk\""},
        BadScript{"ButtonNumberWithJunk", "frames 1\ntap popup:OfferWall:offer:1x\n", 2,
                  "tap popup:OfferWall:offer:1x", "\"1x\" is not a button number"},
        BadScript{"ButtonWithExtraPart", "frames 1\ntap popup:OfferWall:offer:1:2\n", 2,
                  "tap popup:OfferWall:offer:1:2", "unknown target"},
        BadScript{"ExpectedCountInHex", "frames 1\nexpect boxes 0x1E\n", 2, "expect boxes 0x1E",
                  "\"0x1E\" is not a whole number"},
        BadScript{"MisspeltPopupState", "frames 1\nwhen popup NoBoxes visble: tap close\n", 2,
                  "when popup NoBoxes visble: tap close",
                  "\"visble\" is not hidden, showing, visible or hiding"},
        BadScript{"UnknownPopup", "frames 1\nexpect popup NoBox hidden\n", 2, "expect popup NoBox hidden",
                  "no popup named \"NoBox\""},
        BadScript{"UnknownPopupTarget", "frames 1\ntap popup:NoBox:ok\n", 2, "tap popup:NoBox:ok",
                  "no popup named \"NoBox\""},
        BadScript{"UnknownConsoleCommand", "frames 1\nconsole Boxs\n", 2, "console Boxs",
                  "unknown command \"Boxs\""},
        BadScript{"QueryBeforeTheFirstFrame", "seed 1\nexpect step 0\n", 2, "expect step 0",
                  "the game has not started yet"},
        BadScript{"QueryRightAfterARestart", "frames 1\nrestart\nwhen step 0: tap next\n", 3,
                  "when step 0: tap next", "the game has not started yet"},
        BadScript{"LongLine", "frames 1\nexpect dialogue " + LongWord + "\n", 2,
                  "expect dialogue " + std::string(24, 'x') + "...", "longer than"},
        BadScript{"BinaryLine", std::string("frames 1\ntap b\0x\x01\xff\n", 19), 2, "tap b\\x00x\\x01\\xff",
                  "not text"}));

// Endless zero bytes, counting how many were read.
class EndlessZeros : public std::streambuf {
public:
    std::size_t read = 0;

protected:
    // The stream calls this when its buffer is used up. Handing out the same 64 bytes again and
    // returning 0, a character and not the end-of-file value, keeps the stream from ever ending.
    int_type underflow() override {
        setg(zeros, zeros, zeros + sizeof zeros);
        read += sizeof zeros;
        return 0;
    }

private:
    char zeros[64] = {};
};

// No newline and no end ever come, so a runner that read the whole line before measuring it would
// not return. The limit has to be checked during the read.
TEST(ScriptFaults, AnEndlessLineIsRefusedAtTheLineLimitWithoutReadingOn) {
    TestScene driver(zoo::test::ForScripts());
    zoo::ScriptRunner runner(driver.Session(), nullptr);
    EndlessZeros zeros;
    std::istream script(&zeros);
    try {
        runner.Run(script, "zero.script");
        FAIL() << "the script ran to its end";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.GetKind(), ScriptError::Kind::BadLine);
        EXPECT_THAT(error.what(), HasSubstr("zero.script:1: "));
        EXPECT_THAT(error.what(), HasSubstr("longer than 4096 bytes"));
    }
    // Bytes are counted in blocks of 64. Seeing byte 4097 takes a 65th block, which makes 4160,
    // exactly the limit plus 64.
    EXPECT_LE(zeros.read, zoo::ScriptRunner::MaxLineBytes + 64);
}

// The game's timers (a day of life, the refill's eight hours) end at the calendar's last moment.
TEST(ScriptFaults, AGameStartsAndPlaysOnAClockWithinADayOfTheLastDate) {
    TestScene driver(zoo::test::ForScripts());
    EXPECT_TRUE(driver.Play("last-day.script"));
}

} // namespace
