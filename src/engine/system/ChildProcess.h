#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

// Starting helper programs (the browser opener, the desktop notifier) safely: the arguments go to
// the program as a vector, never through a shell, stdin reads /dev/null, and the child starts with
// the default signal handling whatever the game set for itself.
class ChildProcess {
public:
    // arguments[0] names the program (looked up on PATH). Returns 0 and the child's pid, or the errno
    // of the failure.
    static int Spawn(const std::vector<std::string>& arguments, pid_t& pid);
    // Reaps the children in `running` that have ended (all of them, waiting, with `wait`) and drops
    // them from the list; a pid that is no child of ours any more counts as ended.
    static void Reap(std::vector<int>& running, bool wait);
};

} // namespace engine
