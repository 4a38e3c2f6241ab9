#pragma once

#include <cstdint>
#include <span>

struct SDL_Window;

// The game's icon as a PNG, carried in the program (made by the build from packaging/icons).
std::span<const std::uint8_t> WindowIconPng();

// Shows the game's icon on the window (its title bar, the task switcher). A desktop that shows no
// icons loses nothing: a failure is only logged.
void SetWindowIcon(SDL_Window* window);
