/*
 * Plays a text script against a GameSession, line by line. Run counts the lines, RunLine strips
 * comments and blanks, and Execute picks the action from the first word; "expect" and "when" both
 * ask Holds whether a query has the given value. Seed and clock lines work on a session that has
 * not started, while the other verbs start it first if needed. A malformed line or a failed
 * expectation throws a ScriptError carrying the script's name and line number, and Run does not
 * catch it, so the rest of the script is not played.
 */
#include "scene/ScriptRunner.h"

#include "engine/DateTime.h"
#include "engine/Random.h"
#include "engine/SettableClock.h"
#include "platform/DeveloperConsole.h"
#include "scene/GameSession.h"

#include <cmath>
#include <sstream>

namespace zoo {

namespace {

// Carriage returns count as blanks too, so a script with CRLF line ends reads the same. Text made
// only of blanks becomes empty.
std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// True only when the whole text is one finite number. For "8x" stod stops after 1 of 2 characters,
// and "inf" parses but is not finite, so both give false. Text without a number, or out of range,
// makes stod throw, which also becomes false. `out` may have been written even then.
bool ParseNumber(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// How many words each query takes before its value; the dialogue's value is the rest of the line.
int QueryArguments(const std::string& query) {
    if (query == "animals" || query == "popup") {
        return 1;
    }
    if (query == "health") {
        return 2;
    }
    return 0;
}

} // namespace

ScriptRunner::ScriptRunner(GameSession& session, ScreenshotWriter screenshots)
    : session(session), screenshots(std::move(screenshots)) {}

// Does not return, so code after a failed check can rely on the condition that was tested.
void ScriptRunner::Bad(const std::string& problem) const {
    throw ScriptError(ScriptError::Kind::BadLine, origin + ":" + std::to_string(lineNumber) + ": " + problem);
}

void ScriptRunner::Run(std::istream& script, const std::string& name) {
    origin = name;
    lineNumber = 0;
    for (std::string line; std::getline(script, line);) {
        ++lineNumber;
        RunLine(line);
    }
}

void ScriptRunner::RunLine(const std::string& raw) {
    std::string line = raw;
    // A '#' cuts the line wherever it stands, so neither a console command nor an expected
    // dialogue can contain one.
    if (const auto hash = line.find('#'); hash != std::string::npos) {
        line.resize(hash);
    }
    line = Trim(line);
    if (!line.empty()) {
        Execute(line);
    }
}

void ScriptRunner::EnsureStarted() {
    if (!session.IsStarted()) {
        session.Start();
    }
}

// Needs at least one word, since words[0] is read unchecked; the callers pass trimmed, non-empty
// text. Calls itself for the inner line of a "when".
void ScriptRunner::Execute(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    const std::string& verb = words[0];
    // `n` counts the words after the verb: "drag TARGET DX DY" has n = 3 and four words in all.
    auto argumentCount = [&](std::size_t n, const char* form) {
        if (words.size() != n + 1) {
            Bad(std::string("expected \"") + form + "\"");
        }
    };

    // The verbs "seed", "clock" and "advance" return before EnsureStarted, so a script can fix the
    // random numbers and the time before the session's start makes use of them.
    if (verb == "seed") {
        argumentCount(1, "seed N");
        try {
            engine::Random::Shared().Seed(std::stoull(words[1]));
        } catch (const std::exception&) {
            Bad("\"" + words[1] + "\" is not a seed");
        }
        return;
    }
    if (verb == "clock") {
        argumentCount(1, "clock 2026-12-20T10:00:00Z");
        engine::DateTime moment;
        if (!engine::DateTime::TryParseIso(words[1], moment)) {
            Bad("\"" + words[1] + "\" is not a UTC time like 2026-12-20T10:00:00Z");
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
        double value = 0;
        // The last character is the unit and the rest is the number, hence at least two
        // characters. "1.5h" splits into 1.5 and 'h' and becomes 1.5 * 3600 = 5400 seconds.
        if (amount.size() < 2 || !ParseNumber(amount.substr(0, amount.size() - 1), value) || value < 0) {
            Bad("\"" + amount + "\" is not a duration like 8h, 30m, 90s or 2d");
        }
        const char unit = amount.back();
        // The value is zero or more here, so -1 cannot be a real result and can stand for an
        // unknown unit.
        const double seconds = unit == 'd'   ? value * 86400
                               : unit == 'h' ? value * 3600
                               : unit == 'm' ? value * 60
                               : unit == 's' ? value
                                             : -1;
        if (seconds < 0) {
            Bad("\"" + amount + "\" has no unit d, h, m or s");
        }
        if (!session.Clock()) {
            Bad("the clock can only be moved in headless play");
        }
        session.Clock()->Advance(engine::TimeSpan::FromSeconds(seconds));
        return;
    }

    EnsureStarted();
    if (verb == "wait") {
        argumentCount(1, "wait SECONDS");
        double seconds = 0;
        if (!ParseNumber(words[1], seconds) || seconds < 0 || seconds > 86400) {
            Bad("\"" + words[1] + "\" is not a number of seconds");
        }
        session.Runner().RunFor(seconds);
    } else if (verb == "frames") {
        argumentCount(1, "frames N");
        double count = 0;
        // Parsed as a double, so "1e3" means 1000 frames, while "2.5" differs from its floor and
        // is refused. The upper limit keeps the cast to int in range.
        if (!ParseNumber(words[1], count) || count < 0 || count > 1e7 || std::floor(count) != count) {
            Bad("\"" + words[1] + "\" is not a number of frames");
        }
        session.Runner().RunFrames(static_cast<int>(count));
    } else if (verb == "tap") {
        argumentCount(1, "tap TARGET");
        Tap(words[1]);
    } else if (verb == "drag") {
        argumentCount(3, "drag TARGET DX DY");
        double dx = 0, dy = 0;
        if (!ParseNumber(words[2], dx) || !ParseNumber(words[3], dy)) {
            Bad("the drag offsets must be numbers of pixels");
        }
        Drag(words[1], static_cast<float>(dx), static_cast<float>(dy));
    } else if (verb == "pause" || verb == "resume") {
        argumentCount(0, verb.c_str());
        session.Pause(verb == "pause");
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
        // Taken from the line and not from the split words, so the spacing inside the command is
        // kept.
        const std::string text = Trim(line.substr(verb.size()));
        if (text.empty()) {
            Bad("expected \"console COMMAND\"");
        }
        session.Console().Execute(text);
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
        if (!Holds(Trim(line.substr(verb.size())), actual, expected)) {
            throw ScriptError(ScriptError::Kind::FailedExpectation,
                              origin + ":" + std::to_string(lineNumber) + ": " + line + ": expected \"" +
                                  expected + "\", found \"" + actual + "\"");
        }
    } else if (verb == "when") {
        const std::string rest = Trim(line.substr(verb.size()));
        // The first colon ends the condition, so the compared value cannot hold one, though the
        // inner line may. "when dialogue Hello: tap Ok" tests "dialogue Hello" and then runs "tap
        // Ok". If the condition is false, the inner line is skipped without being checked, even if
        // it is empty or malformed.
        const auto colon = rest.find(':');
        if (colon == std::string::npos) {
            Bad("expected \"when QUERY VALUE: LINE\"");
        }
        std::string actual, expected;
        if (Holds(Trim(rest.substr(0, colon)), actual, expected)) {
            const std::string inner = Trim(rest.substr(colon + 1));
            if (inner.empty()) {
                Bad("\"when\" needs a line to run");
            }
            Execute(inner);
        }
    } else {
        Bad("unknown line \"" + verb + "\"");
    }
}

// Returns whether the query's result matches the value in the text, and fills `actual` and
// `expected` for the caller's message. A malformed query throws through Bad instead of counting as
// false.
bool ScriptRunner::Holds(const std::string& text, std::string& actual, std::string& expected) {
    EnsureStarted();
    const std::vector<std::string> words = Words(text);
    if (words.empty()) {
        Bad("expected a query and a value");
    }
    const std::string& query = words[0];
    const int count = QueryArguments(query);
    std::vector<std::string> arguments;
    for (int i = 1; i <= count && i < static_cast<int>(words.size()); ++i) {
        arguments.push_back(words[static_cast<std::size_t>(i)]);
    }
    // A dialogue may contain spaces, so its value is the rest of the line; "dialogue" alone
    // expects an empty one.
    if (query == "dialogue") {
        expected = Trim(text.substr(query.size()));
    } else {
        // The query word, its arguments and one value: "popup" needs 1 + 1 + 1 = 3 words, "health"
        // needs 4, and a query without arguments needs 2.
        if (words.size() != static_cast<std::size_t>(count) + 2) {
            Bad("expected \"" + query + (count == 1 ? " NAME" : count == 2 ? " KIND SLOT" : "") + " VALUE\"");
        }
        expected = words.back();
    }
    try {
        actual = session.Query(query, arguments);
    } catch (const std::invalid_argument& e) {
        Bad(e.what());
    }
    double a = 0, b = 0;
    // Two numbers match within 0.0001 of the expected size, but never with a tolerance below
    // 0.0001: an expected 5000 allows 0.5 either way, an expected 0.5 allows 0.0001. So "1"
    // matches "1.0". Anything else must be equal to the letter.
    if (ParseNumber(actual, a) && ParseNumber(expected, b)) {
        return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b));
    }
    return actual == expected;
}

void ScriptRunner::Tap(const std::string& target) {
    const auto located = session.Scene().Locate(target);
    if (!located.point) {
        Bad("cannot tap " + target + ": " + located.problem);
    }
    // Press and release each get their own frame, so the game sees the pointer go down before it
    // comes up. The point is located once, so a target that moves in between is not followed.
    session.Press(*located.point);
    session.Runner().RunFrame();
    session.Release(*located.point);
    session.Runner().RunFrame();
}

void ScriptRunner::Drag(const std::string& target, float dx, float dy) {
    const auto located = session.Scene().Locate(target);
    if (!located.point) {
        Bad("cannot drag " + target + ": " + located.problem);
    }
    const engine::Vector2 start = *located.point;
    session.Press(start);
    session.Runner().RunFrame();
    // The path is cut into equal moves with a frame after each, so the game sees a gradual drag:
    // dx = 60 gives offsets 10, 20 and so on up to 60. The last move has t = 1, so the release
    // happens where the pointer already is. With the press and release a drag takes 8 frames.
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        session.Move({start.x + dx * t, start.y + dy * t});
        session.Runner().RunFrame();
    }
    session.Release({start.x + dx, start.y + dy});
    session.Runner().RunFrame();
}

} // namespace zoo
