#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The keys the console's line editor understands, as the front end reports them.
enum class ConsoleKey : std::uint8_t {
    Backquote,
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Up,
    Down,
    Escape
};

// The developer console: commands by name, a one-line editor with history, and an output log.
// The front end feeds it key and text events on the main thread and draws Output(), Line() and Cursor();
// typed commands run there, at once, when Enter is pressed. Only development builds can open it (the
// backquote key toggles it); Execute works in every build, for scripts.
class DeveloperConsole {
public:
    // Returns the text to print (may be empty, may hold several lines); throwing prints the error.
    using Handler = std::function<std::string(std::string_view arguments)>;

    static constexpr std::size_t MaxOutputLines = 500;
    static constexpr std::size_t MaxHistory = 100;

    // Registers the built-in "help", which lists every command with its description.
    explicit DeveloperConsole(bool developmentBuild);

    // Throws std::invalid_argument for an empty name, a name with spaces or control characters, a name
    // already taken, or a handler that is empty.
    void AddCommand(std::string name, std::string description, Handler handler);
    bool HasCommand(std::string_view name) const;

    // Runs "name arguments": the line is echoed to the output as "> line", the handler gets the rest of
    // the line with surrounding blanks removed, and its text is printed. True when a command ran and did
    // not throw; an unknown name or a failing handler prints a message saying so. A blank line does nothing.
    bool Execute(std::string_view line);
    // Adds text to the output, one entry a line; the oldest lines go beyond MaxOutputLines.
    void Print(std::string_view text);
    const std::deque<std::string>& Output() const { return output; }

    bool IsDevelopmentBuild() const { return developmentBuild; }
    bool IsOpen() const { return open; }
    // Opening is ignored in release builds.
    void SetOpen(bool value) { open = value && developmentBuild; }

    // True when the console used the key (the game should then not see it). Backquote toggles the
    // console in development builds; Escape closes it; the others edit the line while it is open.
    bool HandleKey(ConsoleKey key);
    // Inserts typed text (UTF-8) at the cursor while open. Control characters and the backquote, which
    // belongs to the toggle, are left out. True when the console took the text.
    bool HandleText(std::string_view text);

    const std::string& Line() const { return line; }
    // A byte offset into Line(), always at the start of a character.
    std::size_t Cursor() const { return cursor; }
    // Entered lines, oldest first; a line equal to the previous one is not added again.
    const std::vector<std::string>& History() const { return history; }

private:
    struct Command {
        std::string description;
        Handler handler;
    };

    void Recall(std::size_t index);
    std::string Help() const;

    bool developmentBuild;
    bool open = false;
    std::map<std::string, Command, std::less<>> commands;
    std::deque<std::string> output;
    std::string line;
    std::size_t cursor = 0;
    std::vector<std::string> history;
    std::size_t historyIndex = 0; // history.size(): editing a fresh line
    std::string draft;            // the fresh line kept while browsing the history
};

} // namespace platform
