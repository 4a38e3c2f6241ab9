/*
 * Reads a script line by line, checks each line strictly and turns it into calls on a game
 * session. Run feeds RunLine, which refuses non-text bytes, cuts comments and hands the rest to
 * Execute; Execute picks the action by the first word and calls itself for the line inside a
 * "when". Conditions go through Holds, which checks the form of a query before asking the session.
 * Failures leave as a ScriptError built from the line number and the `current` text, so both must
 * be up to date before anything can fail.
 */
#include "session/ScriptRunner.h"

#include "engine/base/DateTime.h"
#include "engine/base/Random.h"
#include "engine/base/SettableClock.h"
#include "engine/base/Utf8.h"
#include "platform/DeveloperConsole.h"
#include "session/GameSession.h"
#include "session/ScriptNumbers.h"
#include "state/AnimalKind.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <streambuf>

namespace zoo {

namespace {

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits on runs of whitespace, so no word is ever empty; Execute relies on that when it takes the
// last character of a duration.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Quotes in messages stay this short, so that a huge line is not echoed back; what the game says
// about a line may quote its words, and is cut after ProblemBytes.
constexpr std::size_t QuoteBytes = 40;
constexpr std::size_t ProblemBytes = 200;

// Text as a message can show it: control bytes and bytes that are not UTF-8 as \xNN.
std::string Printable(std::string_view text, std::size_t limit = std::string_view::npos) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && i < limit) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte to escape. The limit counts bytes of the input and is tested only
        // between characters, so a multi-byte character that starts below it is kept whole, and
        // escapes can make the result longer than the limit.
        const std::size_t length = byte < 0x20 || byte == 0x7f ? 0 : engine::Utf8::SequenceLength(text, i);
        if (length == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    if (i < text.size()) {
        out += "...";
    }
    return out;
}

std::string Quote(std::string_view text) {
    return "\"" + Printable(text, QuoteBytes) + "\"";
}

// Reads one line without its end, stopping once it passes `keep` bytes (tooLong); false at the end of
// the script.
bool ReadLine(std::istream& in, std::string& line, std::size_t keep, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) {
        in.setstate(std::ios::badbit);
        return false;
    }
    // Tells a last line without a newline from the end of the script: "a\nb" gives two lines,
    // while "a\n" gives one and then false.
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') {
            return true;
        }
        // The newline is tested first, so a line of exactly `keep` bytes still passes. The rest of
        // a longer line stays in the stream, so the caller must stop there or it would be read as
        // the next line.
        if (line.size() >= keep) {
            // Reading no further: a line without an end (a device, a huge file) would never stop.
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // Reading straight from the buffer bypasses the stream's own state, so the end has to be
    // recorded by hand.
    in.setstate(std::ios::eofbit);
    return any;
}

// The first byte that does not belong in a line of text, or npos.
std::size_t FirstNonText(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Tab is the one control byte allowed. A line feed or carriage return inside the line
        // counts as non-text too.
        const std::size_t length = byte == '\t'                  ? 1
                                   : byte < 0x20 || byte == 0x7f ? 0
                                                                 : engine::Utf8::SequenceLength(line, i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// What each query takes before its value (the dialogue's value is the rest of the line), and the
// values it can give, so that a mistyped value is refused instead of never matching.
struct QueryForm {
    int arguments = 0;
    const char* usage = "";
    enum class Value { Whole, Decimal, PopupState, Focus, Shown, Text } value = Value::Text;
};

// Holds refuses a query that has no entry here before the session sees it, so a new query must be
// added here as well. The argument count must agree with the usage text, which is only shown in
// messages.
std::optional<QueryForm> FormOf(const std::string& query) {
    using V = QueryForm::Value;
    if (query == "boxes" || query == "food" || query == "island" || query == "step" || query == "viewing") {
        return QueryForm{0, "", V::Whole};
    }
    if (query == "animals") {
        return QueryForm{1, " KIND", V::Whole};
    }
    if (query == "health") {
        return QueryForm{2, " KIND SLOT", V::Decimal};
    }
    if (query == "popup") {
        return QueryForm{1, " NAME", V::PopupState};
    }
    if (query == "badge") {
        return QueryForm{1, " left|right", V::Shown};
    }
    if (query == "focused") {
        return QueryForm{0, "", V::Focus};
    }
    if (query == "dialogue") {
        return QueryForm{0, "", V::Text};
    }
    return std::nullopt;
}

// Why `expected` can never be a value of the query, or empty.
std::string Unexpected(QueryForm::Value form, const std::string& expected) {
    using V = QueryForm::Value;
    switch (form) {
    case V::Whole:
        return ParseWholeNumber(expected) ? "" : Quote(expected) + " is not a whole number";
    case V::Decimal:
        return ParseDecimal(expected) ? "" : Quote(expected) + " is not a number like 0.5 or -0.25";
    case V::PopupState:
        return expected == "hidden" || expected == "showing" || expected == "visible" || expected == "hiding"
                   ? ""
                   : Quote(expected) + " is not hidden, showing, visible or hiding";
    case V::Focus:
        return expected == "none" || ParseAnimalKind(expected)
                   ? ""
                   : Quote(expected) + " is not none or a species";
    case V::Shown:
        return expected == "shown" || expected == "hidden" ? "" : Quote(expected) + " is not shown or hidden";
    case V::Text:
        return "";
    }
    return "";
}

} // namespace

ScriptRunner::ScriptRunner(GameSession& session, ScreenshotWriter screenshots)
    : session(session), screenshots(std::move(screenshots)) {}

std::string ScriptRunner::Where() const {
    return origin + ":" + std::to_string(lineNumber) + ": " + Printable(current, QuoteBytes) + ": ";
}

// Does not return, and callers depend on it: they dereference optionals and index words right
// after a check that ends here.
void ScriptRunner::Bad(const std::string& problem) const {
    throw ScriptError(ScriptError::Kind::BadLine, Where() + problem);
}

void ScriptRunner::Run(std::istream& script, const std::string& name) {
    origin = name;
    lineNumber = 0;
    std::string line;
    bool tooLong = false;
    while (ReadLine(script, line, MaxLineBytes, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            current = Trim(line);
            Bad("the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
        }
        RunLine(line);
    }
    // ReadLine returns false both at the end and on a stream without a buffer; the bad bit tells
    // them apart. The line that failed was never counted, hence the + 1.
    if (script.bad()) {
        throw ScriptError(ScriptError::Kind::BadLine,
                          origin + ":" + std::to_string(lineNumber + 1) + ": the script cannot be read");
    }
}

void ScriptRunner::RunLine(const std::string& raw) {
    std::string line = raw;
    // Scripts with CRLF line ends leave one carriage return here, which FirstNonText would
    // otherwise refuse.
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    // Set before the check below so that its message quotes this line and not the one before.
    current = Trim(line);
    // Runs before the comment is cut, so a stray byte inside a comment refuses the line too. The
    // column counts bytes from 1 in the untrimmed line, so a tab or a multi-byte character shifts
    // it by its byte length.
    if (const std::size_t at = FirstNonText(line); at != std::string::npos) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(line[at]));
        Bad("the line is not text (byte " + std::string(byte) + " at column " + std::to_string(at + 1) + ")");
    }
    // A # starts a comment wherever it stands, even within a value: "expect dialogue Room #3"
    // looks for "Room".
    if (const auto hash = line.find('#'); hash != std::string::npos) {
        line.resize(hash);
    }
    line = Trim(line);
    current = line;
    // Execute reads the first word unasked, so blank and comment-only lines must stop here.
    if (!line.empty()) {
        Execute(line);
    }
}

void ScriptRunner::EnsureStarted() {
    if (!session.IsStarted()) {
        session.Start();
    }
}

// Needs a trimmed line with at least one word: the verbs that take the rest of the line cut it at
// verb.size(), which assumes the verb starts at position 0.
void ScriptRunner::Execute(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    const std::string& verb = words[0];
    // Must run before a branch touches words[1] and beyond, as it is what proves that they exist.
    auto argumentCount = [&](std::size_t n, const char* form) {
        if (words.size() != n + 1) {
            Bad(std::string("expected \"") + form + "\"");
        }
    };

    // The lines from here to "advance" return before EnsureStarted, so they can set up the run
    // without starting the scene.
    if (verb == "seed") {
        argumentCount(1, "seed N");
        const auto seed = ParseWholeNumber(words[1]);
        if (!seed) {
            Bad(Quote(words[1]) + " is not a seed (a whole number)");
        }
        engine::Random::Shared().Seed(*seed);
        return;
    }
    if (verb == "clock") {
        argumentCount(1, "clock 2026-12-20T10:00:00Z");
        engine::DateTime moment;
        if (!engine::DateTime::TryParseIso(words[1], moment)) {
            Bad(Quote(words[1]) + " is not a UTC time like 2026-12-20T10:00:00Z");
        }
        if (!session.Clock()) {
            Bad("the clock can only be set in headless play");
        }
        session.Clock()->Set(moment);
        return;
    }
    if (verb == "advance") {
        argumentCount(1, "advance 8h | 30m | 90s | 2d");
        const std::string& amount = words[1];
        const char unit = amount.back();
        const double unitSeconds = unit == 'd'   ? 86400
                                   : unit == 'h' ? 3600
                                   : unit == 'm' ? 60
                                   : unit == 's' ? 1
                                                 : 0;
        // The last character is the unit and the rest the number: "1.5h" gives 1.5 * 3600 = 5400
        // seconds. A bare "h" leaves an empty number, which ParseDecimal refuses.
        const auto value = ParseDecimal(std::string_view(amount).substr(0, amount.size() - 1));
        if (unitSeconds == 0 || !value || *value < 0) {
            Bad(Quote(amount) + " is not a duration like 8h, 30m, 90s or 2d");
        }
        if (!session.Clock()) {
            Bad("the clock can only be moved in headless play");
        }
        const double ticks = *value * unitSeconds * static_cast<double>(engine::TimeSpan::TicksPerSecond);
        const auto ticksLeft = engine::DateTime::MaxTicks - session.Clock()->UtcNow().Ticks();
        // Compared as doubles before the cast below, because converting a double too large for 64
        // bits is undefined behaviour.
        if (ticks >= static_cast<double>(ticksLeft)) {
            Bad(Quote(amount) + " moves the clock past the year 9999");
        }
        session.Clock()->Advance(engine::TimeSpan(static_cast<std::int64_t>(ticks)));
        return;
    }

    // Everything below plays on a started scene. An unknown verb also gets this far, so it starts
    // the scene before it is refused.
    EnsureStarted();
    // Frames move the settable clock with them; past the calendar's end it would fail mid-run.
    auto stayInCalendar = [&](double seconds) {
        if (!session.Clock()) {
            return;
        }
        const double frame = session.Runner().FrameSeconds();
        const double ticks = (seconds + frame) * static_cast<double>(engine::TimeSpan::TicksPerSecond);
        if (ticks >= static_cast<double>(engine::DateTime::MaxTicks - session.Clock()->UtcNow().Ticks())) {
            Bad(Quote(words[1]) + " runs the clock past the year 9999");
        }
    };
    if (verb == "wait") {
        argumentCount(1, "wait SECONDS");
        const auto seconds = ParseDecimal(words[1]);
        if (!seconds || *seconds < 0 || *seconds > 86400) {
            Bad(Quote(words[1]) + " is not a number of seconds (0 to 86400, like 2 or 0.5)");
        }
        stayInCalendar(*seconds);
        session.Runner().RunFor(*seconds);
    } else if (verb == "frames") {
        argumentCount(1, "frames N");
        const auto count = ParseWholeNumber(words[1]);
        // The upper bound also keeps the count within int for the cast below.
        if (!count || *count > 10'000'000) {
            Bad(Quote(words[1]) + " is not a number of frames (a whole number up to 10000000)");
        }
        stayInCalendar(static_cast<double>(*count) * session.Runner().FrameSeconds());
        session.Runner().RunFrames(static_cast<int>(*count));
    } else if (verb == "tap") {
        argumentCount(1, "tap TARGET");
        Tap(words[1]);
    } else if (verb == "drag") {
        argumentCount(3, "drag TARGET DX DY");
        // Both offsets are checked before the call below dereferences their parsed values.
        for (const std::string& offset : {words[2], words[3]}) {
            if (!ParseDecimal(offset)) {
                Bad(Quote(offset) + " is not a number of pixels");
            }
        }
        Drag(words[1], static_cast<float>(*ParseDecimal(words[2])),
             static_cast<float>(*ParseDecimal(words[3])));
    } else if (verb == "pause" || verb == "resume") {
        // The verb is its own usage text here, as neither line takes an argument.
        argumentCount(0, verb.c_str());
        session.Pause(verb == "pause");
        // One frame runs at once, so the next line meets the game after it has stepped with the
        // change.
        session.Runner().RunFrame();
    } else if (verb == "focus") {
        argumentCount(1, "focus off | focus on");
        if (words[1] != "on" && words[1] != "off") {
            Bad("expected \"focus off\" or \"focus on\"");
        }
        session.Focus(words[1] == "on");
        session.Runner().RunFrame();
    } else if (verb == "restart") {
        argumentCount(0, "restart");
        session.Restart();
    } else if (verb == "console") {
        // Takes the rest of the line rather than the split words, so spacing inside the command is
        // kept.
        const std::string text = Trim(line.substr(verb.size()));
        if (text.empty()) {
            Bad("expected \"console COMMAND\"");
        }
        platform::DeveloperConsole& console = session.Console();
        if (!console.Execute(text)) {
            // The console has printed why: an unknown command or the error of a failing one.
            Bad(console.Output().empty() ? "the command failed"
                                         : Printable(console.Output().back(), ProblemBytes));
        }
    } else if (verb == "screenshot") {
        argumentCount(1, "screenshot FILE");
        if (!screenshots) {
            Bad("screenshots are not available in this run");
        }
        try {
            screenshots(session, words[1]);
        } catch (const std::exception& e) {
            Bad(std::string("cannot write the screenshot: ") + e.what());
        }
    } else if (verb == "expect") {
        std::string actual, expected;
        // A malformed query throws BadLine inside Holds; only a well-formed one that does not
        // match becomes a FailedExpectation here.
        if (!Holds(Trim(line.substr(verb.size())), actual, expected)) {
            throw ScriptError(ScriptError::Kind::FailedExpectation, Where() + "expected \"" +
                                                                        Printable(expected) + "\", found \"" +
                                                                        Printable(actual) + "\"");
        }
    } else if (verb == "when") {
        const std::string rest = Trim(line.substr(verb.size()));
        // The first colon ends the condition, so its value cannot contain one: "when dialogue Hi:
        // there: tap X" tests for "Hi" and runs "there: tap X". It also lets conditions nest, as
        // the inner line may be another "when".
        const auto colon = rest.find(':');
        if (colon == std::string::npos) {
            Bad("expected \"when QUERY VALUE: LINE\"");
        }
        const std::string inner = Trim(rest.substr(colon + 1));
        // Checked before the condition, so an empty line is reported even when the condition is
        // false. Other mistakes in the inner line show up only when it runs.
        if (inner.empty()) {
            Bad("\"when\" needs a line to run");
        }
        std::string actual, expected;
        if (Holds(Trim(rest.substr(0, colon)), actual, expected)) {
            // `current` still holds the outer line, so an error in the inner one quotes the whole
            // "when".
            Execute(inner);
        }
    } else {
        Bad("unknown line " + Quote(verb));
    }
}

// Returns whether the query gives the expected value and fills both texts for the caller's
// message. A false result means a real mismatch, since malformed input throws instead.
bool ScriptRunner::Holds(const std::string& text, std::string& actual, std::string& expected) {
    EnsureStarted();
    const std::vector<std::string> words = Words(text);
    if (words.empty()) {
        Bad("expected a query and a value");
    }
    const std::string& query = words[0];
    const std::optional<QueryForm> form = FormOf(query);
    if (!form) {
        Bad("unknown query " + Quote(query));
    }
    std::vector<std::string> arguments;
    if (query == "dialogue") {
        // The value may hold spaces or be empty; a bare "expect dialogue" holds when the session's
        // answer is empty.
        expected = Trim(text.substr(query.size()));
    } else {
        // The 2 stands for the query's name and its value: "health KIND SLOT 0.5" has 2 arguments
        // and 4 words.
        if (words.size() != static_cast<std::size_t>(form->arguments) + 2) {
            Bad("expected \"" + query + form->usage + " VALUE\"");
        }
        arguments.assign(words.begin() + 1, words.end() - 1);
        expected = words.back();
    }
    // Refused before the session is asked, so that a typo under "when" stops the script instead of
    // quietly skipping its line.
    if (const std::string problem = Unexpected(form->value, expected); !problem.empty()) {
        Bad(problem);
    }
    if (!session.IsPlaying()) {
        Bad("the game has not started yet: let a frame run first, e.g. \"frames 1\"");
    }
    try {
        actual = session.Query(query, arguments);
    } catch (const std::invalid_argument& e) {
        Bad(Printable(e.what(), ProblemBytes));
    }
    if (form->value == QueryForm::Value::Decimal) {
        // Health is a float: a value written with fewer digits than it prints still matches.
        const auto a = ParseDecimal(actual);
        // Safe to dereference because Unexpected has already parsed the same text.
        const double b = *ParseDecimal(expected);
        // The tolerance is 0.0001 up to a magnitude of 1 and grows in proportion above it. With
        // 0.33333334 found, 0.3333 matches (off by 0.00003) but 0.333 does not (off by 0.0003). An
        // answer that is not a plain decimal never matches.
        return a && std::abs(*a - b) <= 1e-4 * std::max(1.0, std::abs(b));
    }
    if (form->value == QueryForm::Value::Whole) {
        // Compared as numbers, so leading zeros do not matter: "007" matches "7".
        return ParseWholeNumber(actual) == ParseWholeNumber(expected);
    }
    return actual == expected;
}

void ScriptRunner::Tap(const std::string& target) {
    const auto located = session.Locate(target);
    if (!located.point) {
        Bad("cannot tap " + Quote(target) + ": " + Printable(located.problem, ProblemBytes));
    }
    // Press and release get a frame each, so the game steps once with the finger down before it is
    // lifted.
    session.Press(*located.point);
    session.Runner().RunFrame();
    session.Release(*located.point);
    session.Runner().RunFrame();
}

void ScriptRunner::Drag(const std::string& target, float dx, float dy) {
    const auto located = session.Locate(target);
    if (!located.point) {
        Bad("cannot drag " + Quote(target) + ": " + Printable(located.problem, ProblemBytes));
    }
    // Located once, before the press: the path is fixed from here even if the target moves during
    // the drag.
    const engine::Vector2 start = *located.point;
    session.Press(start);
    session.Runner().RunFrame();
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        // Moves in equal parts, one per frame: a dx of 60 passes 10, 20, 30, 40, 50 and 60. With
        // the press and the release, a drag takes 8 frames.
        const float t = static_cast<float>(i) / steps;
        session.Move({start.x + dx * t, start.y + dy * t});
        session.Runner().RunFrame();
    }
    // Lifts at the point of the last move, so the release adds no movement of its own.
    session.Release({start.x + dx, start.y + dy});
    session.Runner().RunFrame();
}

} // namespace zoo
