#include "session/BackOut.h"

#include "flow/LookAround.h"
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
            session.Release(*located.point);
            return true;
        }
    }
    // Looking at another island is the last layer over the current one.
    return LookAround::Instance && LookAround::Instance->ComeHome();
}

} // namespace zoo
