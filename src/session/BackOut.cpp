/*
 * Tries the ways back in a fixed order, stops at the first that applies, and works on-screen
 * controls with the same finger input as a tap.
 */
#include "session/BackOut.h"

#include "platform/DeveloperConsole.h"
#include "session/GameSession.h"

namespace zoo {

bool BackOut(GameSession& session) {
    if (session.Console().IsOpen()) {
        session.Console().SetOpen(false);
        return true;
    }
    for (const char* target : {"close", "leave", "back"}) {
        if (const auto located = session.Locate(target); located.point) {
            session.Press(*located.point);
            session.Runner().RunFrame();
            // Only queued here: the caller's next frame delivers it.
            session.Release(*located.point);
            return true;
        }
    }
    return false;
}

} // namespace zoo
