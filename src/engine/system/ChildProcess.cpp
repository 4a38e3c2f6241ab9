/*
 * Starts helper programs without waiting for them and later collects their exit status. Spawn
 * yields a pid that the caller keeps in a list, and Reap shortens that list as the children end.
 */
#include "engine/system/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine {

int ChildProcess::Spawn(const std::vector<std::string>& arguments, pid_t& pid) {
    if (arguments.empty() || arguments[0].empty()) {
        return EINVAL;
    }
#ifdef __EMSCRIPTEN__
    // A page starts no programs: its front end opens addresses and keeps reminders itself.
    (void)pid;
    return ENOSYS;
#else
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // A new program inherits blocked and ignored signals from its parent, so both are reset
    // explicitly.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // posix_spawnp takes pointers to non-const characters, hence the copies, which must stay alive
    // and unresized until the call returns.
    std::vector<std::string> copies = arguments;
    std::vector<char*> vector;
    for (std::string& argument : copies) {
        vector.push_back(argument.data());
    }
    vector.push_back(nullptr);
    const int result = posix_spawnp(&pid, copies[0].c_str(), &actions, &attributes, vector.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
#endif
}

void ChildProcess::Reap(std::vector<int>& running, bool wait) {
    std::erase_if(running, [wait](int pid) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(static_cast<pid_t>(pid), &status, wait ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        // Zero means still running, possible only with WNOHANG, and keeps the pid. A reaped pid or
        // an error such as ECHILD drops it.
        return result != 0;
    });
}

} // namespace engine
