// Preloaded by scripts/bench-compare into a window program to time its start: the first
// SDL_RenderPresent writes the microseconds since ZOO_BENCH_LAUNCH_US (the launch on the real-time
// clock, as bash's EPOCHREALTIME gives it) to the file ZOO_BENCH_FIRST_FRAME and ends the process.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    const auto present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    present(renderer);
    const char* launch = std::getenv("ZOO_BENCH_LAUNCH_US");
    const char* file = std::getenv("ZOO_BENCH_FIRST_FRAME");
    if (!launch || !file) {
        return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%lld\n", static_cast<long long>(now) - std::atoll(launch));
        std::fclose(out);
    }
    _exit(0);
}
