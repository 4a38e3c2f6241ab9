#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoo {

class GameSession;

// A script line that cannot run or an expectation that does not hold; the message names the line.
class ScriptError : public std::runtime_error {
public:
    enum class Kind { BadLine, FailedExpectation };
    ScriptError(Kind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
    Kind GetKind() const { return kind; }

private:
    Kind kind;
};

// Plays a script against a session, line by line (see the README for the lines, targets and
// queries). The scene starts at the first line that needs it, so `seed` and `clock` lines before it
// shape the run from its first frame.
class ScriptRunner {
public:
    using ScreenshotWriter = std::function<void(GameSession&, const std::filesystem::path&)>;

    // Longer lines are refused unread rather than held in memory and echoed back.
    static constexpr std::size_t MaxLineBytes = 4096;

    ScriptRunner(GameSession& session, ScreenshotWriter screenshots);

    // Throws ScriptError, whose message starts "ORIGIN:LINE: " and a short quote of the line;
    // `origin` names the script.
    void Run(std::istream& script, const std::string& origin);
    void RunLine(const std::string& line);

    int LineNumber() const { return lineNumber; }

private:
    void Execute(const std::string& line);
    void EnsureStarted();
    void Tap(const std::string& target);
    void Drag(const std::string& target, float dx, float dy);
    bool Holds(const std::string& query, std::string& actual, std::string& expected);
    std::string Where() const;
    [[noreturn]] void Bad(const std::string& problem) const;

    GameSession& session;
    ScreenshotWriter screenshots;
    std::string origin = "script";
    int lineNumber = 0;
    // The line being run, for messages.
    std::string current;
};

} // namespace zoo
