/*
 * Feeds the scene's key presses and typed text to the developer console, and copies the console's
 * state onto a panel and its labels. Start subscribes to the input; from then on LateUpdate polls
 * the console, so the two directions meet only in the Console object. Console has to be set before
 * Start, which otherwise subscribes to nothing and leaves the keyboard unconnected.
 */
#include "scene/ConsoleOverlay.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "platform/DeveloperConsole.h"

#include <string>

namespace zoo {

namespace {
std::optional<platform::ConsoleKey> ToConsoleKey(engine::Key key) {
    switch (key) {
    case engine::Key::Backquote:
        return platform::ConsoleKey::Backquote;
    case engine::Key::Enter:
        return platform::ConsoleKey::Enter;
    case engine::Key::Escape:
        return platform::ConsoleKey::Escape;
    case engine::Key::Backspace:
        return platform::ConsoleKey::Backspace;
    case engine::Key::Up:
        return platform::ConsoleKey::Up;
    case engine::Key::Down:
        return platform::ConsoleKey::Down;
    default:
        return std::nullopt;
    }
}
} // namespace

void ConsoleOverlay::Start() {
    engine::Input* input = engine::Input::Of(GetScene());
    if (!input || !Console) {
        return;
    }
    // Both handlers read Console when they fire and don't check it for null, so it must stay set
    // while the connections live.
    connections.push_back(input->KeyPressed.AddScoped([this](engine::Key key) {
        if (const auto consoleKey = ToConsoleKey(key)) {
            Console->HandleKey(*consoleKey);
        }
    }));
    connections.push_back(
        input->TextEntered.AddScoped([this](const std::string& text) { Console->HandleText(text); }));
}

void ConsoleOverlay::LateUpdate() {
    if (!Console || !panel) {
        return;
    }
    if (panel->ActiveSelf() != Console->IsOpen()) {
        panel->SetActive(Console->IsOpen());
    }
    if (!Console->IsOpen()) {
        return;
    }
    // The last lines that fit the panel.
    std::string text;
    const auto& lines = Console->Output();
    const std::size_t shown = 12;
    // With 20 lines this begins at index 8. Comparing sizes first keeps the unsigned subtraction
    // from wrapping when there are fewer than 12.
    for (std::size_t i = lines.size() > shown ? lines.size() - shown : 0; i < lines.size(); ++i) {
        text += lines[i];
        text += '\n';
    }
    if (output && output->Text() != text) {
        output->SetText(text);
    }
    // The bar marks the cursor: "help" with the cursor at 2 shows as "> he|lp". The cursor may
    // equal the line's length but not pass it, or substr throws.
    std::string line =
        "> " + Console->Line().substr(0, Console->Cursor()) + "|" + Console->Line().substr(Console->Cursor());
    if (inputLine && inputLine->Text() != line) {
        inputLine->SetText(line);
    }
}

} // namespace zoo
