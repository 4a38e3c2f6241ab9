/*
 * Implements a text console: key and text events edit one line, Enter runs it as a command, and
 * results go to a bounded list of output lines. HandleKey passes the entered line to Execute,
 * which splits off the name, looks it up in the command map and prints what the handler returns or
 * throws. The line, cursor, history index and draft change together, and the cursor must stay on
 * the first byte of a UTF-8 character or at the end of the line.
 */
#include "platform/DeveloperConsole.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsContinuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é", the bytes C3 A9, A9 masked with C0
    // gives 80 and is one, while C3 gives C0 and starts the character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

DeveloperConsole::DeveloperConsole(bool developmentBuild) : developmentBuild(developmentBuild) {
    // The list is built when help runs, so commands added later appear in it.
    AddCommand("help", "lists the commands", [this](std::string_view) { return Help(); });
}

void DeveloperConsole::AddCommand(std::string name, std::string description, Handler handler) {
    if (name.empty()) {
        throw std::invalid_argument("a console command needs a name");
    }
    for (const char c : name) {
        // Execute ends the name at the first blank, so a name containing one could not be reached.
        // The unsigned cast lets UTF-8 bytes from 0x80 up pass.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            throw std::invalid_argument("the console command name \"" + name +
                                        "\" has a blank or control character");
        }
    }
    if (!handler) {
        throw std::invalid_argument("the console command \"" + name + "\" has no handler");
    }
    if (commands.contains(name)) {
        throw std::invalid_argument("the console command \"" + name + "\" exists already");
    }
    commands.emplace(std::move(name), Command{std::move(description), std::move(handler)});
}

bool DeveloperConsole::HasCommand(std::string_view name) const {
    return commands.find(name) != commands.end();
}

bool DeveloperConsole::Execute(std::string_view text) {
    const std::string_view entered = Trim(text);
    if (entered.empty()) {
        return false;
    }
    Print("> " + std::string(entered));
    engine::Log::Info("Console: " + std::string(entered));
    std::size_t nameEnd = 0;
    while (nameEnd < entered.size() && !IsBlank(entered[nameEnd])) {
        ++nameEnd;
    }
    const std::string_view name = entered.substr(0, nameEnd);
    const auto found = commands.find(name);
    if (found == commands.end()) {
        Print("unknown command \"" + std::string(name) + "\"; type help for the list");
        return false;
    }
    try {
        // For "  give gold 5 " the trimmed line is "give gold 5", the name "give" and the argument
        // text "gold 5". The arguments are a view into the caller's text, valid only during the
        // call.
        const std::string result = found->second.handler(Trim(entered.substr(nameEnd)));
        if (!result.empty()) {
            Print(result);
        }
        return true;
    } catch (const std::exception& e) {
        Print(std::string(name) + " failed: " + e.what());
        return false;
    }
}

// "a\n\nb" gives the entries "a", "" and "b". A final newline adds no empty entry, and empty text
// adds nothing.
void DeveloperConsole::Print(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        output.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (output.size() > MaxOutputLines) {
        output.pop_front();
    }
}

bool DeveloperConsole::HandleKey(ConsoleKey key) {
    // Handled before the open check, since this key must also work while the console is closed.
    if (key == ConsoleKey::Backquote) {
        if (!developmentBuild) {
            return false;
        }
        open = !open;
        return true;
    }
    if (!open) {
        return false;
    }
    switch (key) {
    case ConsoleKey::Escape:
        open = false;
        break;
    case ConsoleKey::Enter: {
        // The editor is reset before the command runs, and Execute gets this local copy, so a
        // handler that changes the line does not disturb its own arguments.
        const std::string entered = std::exchange(line, {});
        cursor = 0;
        draft.clear();
        if (!Trim(entered).empty() && (history.empty() || history.back() != entered)) {
            history.push_back(entered);
            if (history.size() > MaxHistory) {
                history.erase(history.begin());
            }
        }
        // Done even when nothing was stored, so the next Up starts from the newest entry.
        historyIndex = history.size();
        Execute(entered);
        break;
    }
    case ConsoleKey::Backspace:
        if (cursor > 0) {
            // Steps back over continuation bytes to remove a whole character: in "aé" with the
            // cursor at 3, start goes from 2 to 1 and two bytes are erased.
            std::size_t start = cursor - 1;
            while (start > 0 && IsContinuation(line[start])) {
                --start;
            }
            line.erase(start, cursor - start);
            cursor = start;
        }
        break;
    case ConsoleKey::Delete:
        if (cursor < line.size()) {
            std::size_t end = cursor + 1;
            while (end < line.size() && IsContinuation(line[end])) {
                ++end;
            }
            line.erase(cursor, end - cursor);
        }
        break;
    case ConsoleKey::Left:
        // The condition itself moves the cursor, stopping at a character's first byte or at 0.
        while (cursor > 0 && IsContinuation(line[--cursor])) {
        }
        break;
    case ConsoleKey::Right:
        if (cursor < line.size()) {
            ++cursor;
            while (cursor < line.size() && IsContinuation(line[cursor])) {
                ++cursor;
            }
        }
        break;
    case ConsoleKey::Home:
        cursor = 0;
        break;
    case ConsoleKey::End:
        cursor = line.size();
        break;
    case ConsoleKey::Up:
        if (historyIndex > 0) {
            // Only the fresh line is saved. Edits made to a recalled line are lost on moving to
            // another entry.
            if (historyIndex == history.size()) {
                draft = line;
            }
            Recall(historyIndex - 1);
        }
        break;
    case ConsoleKey::Down:
        if (historyIndex + 1 < history.size()) {
            Recall(historyIndex + 1);
        } else if (historyIndex + 1 == history.size()) {
            historyIndex = history.size();
            line = std::exchange(draft, {});
            cursor = line.size();
        }
        break;
    case ConsoleKey::Backquote:
        break;
    }
    return true;
}

bool DeveloperConsole::HandleText(std::string_view text) {
    if (!open) {
        return false;
    }
    std::string kept;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so multi-byte characters survive the filter.
        if (byte >= 0x20 && byte != 0x7f && c != '`') {
            kept += c;
        }
    }
    line.insert(cursor, kept);
    cursor += kept.size();
    return true;
}

// Copies the entry into the line, so editing it leaves the history as it was. The index must be
// below history.size().
void DeveloperConsole::Recall(std::size_t index) {
    historyIndex = index;
    line = history[index];
    cursor = line.size();
}

std::string DeveloperConsole::Help() const {
    std::size_t width = 0;
    for (const auto& [name, command] : commands) {
        width = std::max(width, name.size());
    }
    std::string text;
    for (const auto& [name, command] : commands) {
        // Pads names to a common column: with "help" and "teleport" the width is 8, so "help" is
        // followed by 8 - 4 + 2 = 6 spaces. The map's order makes the list sorted by name.
        text += (text.empty() ? "" : "\n") + name + std::string(width - name.size() + 2, ' ') +
                command.description;
    }
    return text;
}

} // namespace platform
