/*
 * Decodes the PNG carried in the program and gives it to SDL as the window's icon; if either step
 * fails, a warning is logged and the window stays as it was.
 */
#include "app/WindowIcon.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

void SetWindowIcon(SDL_Window* window) {
    const std::span<const std::uint8_t> png = WindowIconPng();
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    if (!pixels) {
        engine::Log::Warning(std::string("The window's icon cannot be read: ") + stbi_failure_reason());
        return;
    }
    // The surface borrows the decoded pixels without copying them, so they are freed after it.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    } else {
        engine::Log::Warning(std::string("The window's icon cannot be shown: ") + SDL_GetError());
    }
    stbi_image_free(pixels);
}
