#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <vector>

namespace render {

// Encodes 8-bit RGBA pixels (row by row, top row first) as a deflate-compressed PNG file.
// Throws std::invalid_argument when the size is not positive, too large for the encoder, or does
// not match the pixel data.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);

// Writes the PNG atomically, with a file's ordinary mode (a picture is the player's to share);
// throws engine::FileWriteError naming the file.
void WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba);

// Where a screenshot taken at `when` goes: "screenshot-2026-12-20-10-00-00.png" in the folder, by the
// local time, with "-2", "-3", ... before the extension when that name is taken.
std::filesystem::path ScreenshotPath(const std::filesystem::path& folder, std::time_t when);

} // namespace render
