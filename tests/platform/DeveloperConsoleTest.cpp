/*
 * Drives the developer console through its public calls and reads back its state. Text and keys
 * feed a line editor, Enter hands the finished line to command execution, and execution appends to
 * the output, which the tests compare line by line. A command has to be added before a line can
 * run it, and the console has to be open before it accepts typed text or Enter, while Execute also
 * works on a closed one. Each test builds its own console, so no output or history carries over.
 */
#include "platform/DeveloperConsole.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Lines = std::vector<std::string>;

Lines OutputOf(const DeveloperConsole& console) {
    return Lines(console.Output().begin(), console.Output().end());
}

// The handler wraps its arguments in brackets, so a test sees exactly where the argument text
// starts and ends; no arguments give "[]".
DeveloperConsole WithEcho() {
    DeveloperConsole console(true);
    console.AddCommand("echo", "prints its arguments",
                       [](std::string_view args) { return "[" + std::string(args) + "]"; });
    return console;
}

void Type(DeveloperConsole& console, std::string_view text) {
    console.HandleText(text);
}

TEST(DeveloperConsole, CommandsNeedAUniquePlainName) {
    DeveloperConsole console(true);
    auto handler = [](std::string_view) { return std::string(); };
    // "help" is refused because the console answers that name itself, without any registration.
    for (const char* bad : {"", "two words", "tab\tname", "help"}) {
        EXPECT_THROW(console.AddCommand(bad, "d", handler), std::invalid_argument) << bad;
    }
    EXPECT_THROW(console.AddCommand("empty", "d", nullptr), std::invalid_argument);
    console.AddCommand("spawn-ü", "d", handler);
    EXPECT_TRUE(console.HasCommand("spawn-ü"));
    EXPECT_THROW(console.AddCommand("spawn-ü", "again", handler), std::invalid_argument);
}

TEST(DeveloperConsole, ExecuteRunsTheNamedCommandAndPrintsWhatHappened) {
    DeveloperConsole console = WithEcho();
    console.AddCommand("fail", "always fails", [](std::string_view) -> std::string {
        throw std::invalid_argument("no such island");
    });
    console.AddCommand("quiet", "prints nothing", [](std::string_view) { return std::string(); });
    // Outer blanks and the blanks after the name are dropped, but those inside the arguments stay:
    // the handler gets "a  b", while the echoed line keeps all three spaces after "echo".
    EXPECT_TRUE(console.Execute("  echo   a  b \t"));
    EXPECT_TRUE(console.Execute("echo"));
    // An empty result adds no line, so "> quiet" is followed directly by the next echoed command.
    EXPECT_TRUE(console.Execute("quiet"));
    EXPECT_FALSE(console.Execute("fly to the moon"));
    // The handler's exception does not leave Execute; its text becomes an output line and the call
    // returns false.
    EXPECT_FALSE(console.Execute("fail now"));
    EXPECT_FALSE(console.Execute("   "));
    EXPECT_EQ(OutputOf(console),
              (Lines{"> echo   a  b", "[a  b]", "> echo", "[]", "> quiet", "> fly to the moon",
                     "unknown command \"fly\"; type help for the list", "> fail now",
                     "fail failed: no such island"}));
}

TEST(DeveloperConsole, HelpListsEveryCommandWithItsDescription) {
    DeveloperConsole console = WithEcho();
    console.AddCommand("ads", "rewarded videos", [](std::string_view) { return std::string(); });
    console.Execute("help");
    // The list is sorted by name, not by order of adding, and names are padded to the longest one
    // plus two spaces, so "ads" is followed by three.
    EXPECT_EQ(OutputOf(console), (Lines{"> help", "ads   rewarded videos", "echo  prints its arguments",
                                        "help  lists the commands"}));
}

TEST(DeveloperConsole, BackquoteOpensItOnlyInDevelopmentBuilds) {
    for (const bool development : {true, false}) {
        SCOPED_TRACE(development);
        DeveloperConsole console(development);
        EXPECT_FALSE(console.HandleText("x"));
        EXPECT_FALSE(console.HandleKey(ConsoleKey::Enter));
        EXPECT_EQ(console.HandleKey(ConsoleKey::Backquote), development);
        EXPECT_EQ(console.IsOpen(), development);
        // Outside development builds even a direct SetOpen(true) has no effect, yet Execute still
        // runs commands.
        console.SetOpen(true);
        EXPECT_EQ(console.IsOpen(), development);
        EXPECT_EQ(console.HandleKey(ConsoleKey::Escape), development);
        EXPECT_FALSE(console.IsOpen());
        EXPECT_TRUE(console.Execute("help"));
    }
}

TEST(DeveloperConsole, LineEditorWorksOnWholeCharacters) {
    DeveloperConsole console = WithEcho();
    console.HandleKey(ConsoleKey::Backquote);
    // The backquote and the control byte are filtered out. The cursor counts bytes: "echo zé" is 8
    // long because é takes two, so one step left lands on 6.
    Type(console, "ech`\x01o z\xc3\xa9");
    EXPECT_EQ(console.Line(), "echo zé");
    EXPECT_EQ(console.Cursor(), console.Line().size());
    console.HandleKey(ConsoleKey::Left);
    EXPECT_EQ(console.Cursor(), 6U);
    console.HandleKey(ConsoleKey::Backspace);
    EXPECT_EQ(console.Line(), "echo é");
    console.HandleKey(ConsoleKey::Right);
    console.HandleKey(ConsoleKey::Backspace);
    EXPECT_EQ(console.Line(), "echo ");
    Type(console, "🦓!");
    console.HandleKey(ConsoleKey::Home);
    console.HandleKey(ConsoleKey::Delete);
    Type(console, "E");
    console.HandleKey(ConsoleKey::End);
    // From the end at byte 10, two steps left pass "!" and the four-byte zebra and stop at 5,
    // where Delete removes the whole zebra.
    console.HandleKey(ConsoleKey::Left);
    console.HandleKey(ConsoleKey::Left);
    console.HandleKey(ConsoleKey::Delete);
    EXPECT_EQ(console.Line(), "Echo !");
    console.HandleKey(ConsoleKey::Home);
    console.HandleKey(ConsoleKey::Delete);
    Type(console, "e");
    EXPECT_TRUE(console.HandleKey(ConsoleKey::Enter));
    EXPECT_EQ(console.Line(), "");
    EXPECT_EQ(console.Cursor(), 0U);
    EXPECT_EQ(OutputOf(console), (Lines{"> echo !", "[!]"}));
}

TEST(DeveloperConsole, HistoryRecallsEnteredLinesAndKeepsTheDraft) {
    DeveloperConsole console = WithEcho();
    console.SetOpen(true);
    for (const char* line : {"echo 1", "echo 2", "echo 2", "   ", "echo 3"}) {
        Type(console, line);
        console.HandleKey(ConsoleKey::Enter);
    }
    // A line equal to the one before it is stored once, and the blank line not at all.
    EXPECT_EQ(console.History(), (Lines{"echo 1", "echo 2", "echo 3"}));
    Type(console, "draft");
    const ConsoleKey up = ConsoleKey::Up;
    const ConsoleKey down = ConsoleKey::Down;
    struct Step {
        ConsoleKey key;
        const char* line;
    };
    // Up stops at the oldest entry; Down past the newest brings back the unfinished draft and
    // stays there.
    const Step steps[] = {{up, "echo 3"},   {up, "echo 2"},   {up, "echo 1"},  {up, "echo 1"},
                          {down, "echo 2"}, {down, "echo 3"}, {down, "draft"}, {down, "draft"}};
    for (const Step& step : steps) {
        console.HandleKey(step.key);
        EXPECT_EQ(console.Line(), step.line);
        EXPECT_EQ(console.Cursor(), console.Line().size());
    }
    console.HandleKey(up);
    console.HandleKey(up);
    console.HandleKey(ConsoleKey::Enter);
    EXPECT_EQ(console.Output().back(), "[2]");
    EXPECT_EQ(console.History().back(), "echo 2");
}

TEST(DeveloperConsole, OutputKeepsTheNewestLines) {
    DeveloperConsole console(true);
    for (std::size_t i = 0; i < DeveloperConsole::MaxOutputLines + 10; ++i) {
        console.Print("line " + std::to_string(i) + "\n");
    }
    console.Print("a\nb");
    ASSERT_EQ(console.Output().size(), DeveloperConsole::MaxOutputLines);
    EXPECT_EQ(console.Output().back(), "b");
    EXPECT_EQ(console.Output().front(), "line 12");
}

} // namespace
