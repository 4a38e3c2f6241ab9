// The reference of scripts/bench-compare's window rows: a bare SDL window of the game's size and
// renderer, which draws nothing but a cleared frame. "once" presents one frame and then only waits
// for its end; "loop" presents 60 frames a second until it is ended.
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zoo-bench-bare-window WIDTHxHEIGHT once|loop\n");
    return 2;
}

bool Quit() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            return true;
        }
    }
    return false;
}

void Present(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 79, 179, 232, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

} // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return Usage();
    }
    const bool loop = std::strcmp(argv[2], "loop") == 0;
    if (!loop && std::strcmp(argv[2], "once") != 0) {
        return Usage();
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zoo-bench-bare-window: %s\n", SDL_GetError());
        return 1;
    }
    // The game's window and renderer, asked for as the game asks.
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (window && !renderer) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::fprintf(stderr, "zoo-bench-bare-window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    Present(renderer);
    constexpr Uint64 FrameMs = 1000 / 60;
    Uint64 next = SDL_GetTicks64();
    while (!Quit()) {
        if (!loop) {
            SDL_Delay(100);
            continue;
        }
        next += FrameMs;
        const Uint64 now = SDL_GetTicks64();
        if (next > now) {
            SDL_Delay(static_cast<Uint32>(next - now));
        }
        Present(renderer);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
