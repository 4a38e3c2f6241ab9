#pragma once

namespace zoo {

class GameSession;

// What Escape does: closes the developer console, else taps the topmost popup's close control, else
// leaves the enclosure view, else puts the opened box away. Returns whether it did anything.
bool BackOut(GameSession& session);

} // namespace zoo
