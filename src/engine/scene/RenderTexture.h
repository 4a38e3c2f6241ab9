#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// An off-screen picture: a camera or a video player draws into it, a raw image shows it.
// Pixels are 0xAARRGGBB. Producers on the CPU (the video player) write `pixels` and bump the
// version; the renderer keeps its own copy of what a camera draws into it.
class RenderTexture {
public:
    RenderTexture(std::string name, int width, int height)
        : name(std::move(name)), width(width), height(height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u) {}

    const std::string& Name() const { return name; }
    int Width() const { return width; }
    int Height() const { return height; }
    std::vector<std::uint32_t>& Pixels() { return pixels; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels; }
    std::uint64_t Version() const { return version; }
    void MarkChanged() { ++version; }

private:
    std::string name;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    std::uint64_t version = 0;
};

} // namespace engine
