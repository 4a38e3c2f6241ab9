#pragma once

#include "render/ChangedPlan.h"
#include "render/FrameRenderer.h"
#include "render/SdlBackend.h"

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {
class Scene;
}

namespace render {

// Draws a scene into a surface in memory with SDL's software renderer: screenshots and tests
// need no display. The surface keeps the picture drawn before, so a frame redraws only the
// rectangles where the picture changed. Text is laid out and drawn with `font`, which must outlive
// the renderer.
class OffscreenRenderer {
public:
    // Throws std::runtime_error when SDL cannot be set up.
    OffscreenRenderer(int width, int height, StbFont& font);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    // Draws the scene as it is now and returns 8-bit RGBA, top row first; the buffer is reused, so it
    // holds this picture until the next Draw.
    const std::vector<std::uint8_t>& Draw(const engine::Scene& scene);
    void WritePng(const engine::Scene& scene, const std::filesystem::path& path);

private:
    // Only the rectangles of the frame's changes, over the picture the surface holds; false when
    // the frame must be drawn whole.
    bool DrawChanges();
    // Copies the rectangle of the surface into `pixels` as RGBA.
    void ReadBack(const PixelBox& area);

    int width;
    int height;
    StbFont& font;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<FrameRenderer> frames;
    FramePlan plan;
    ChangedPlan changed;
    std::vector<std::uint8_t> pixels;
    bool drawn = false;
};

} // namespace render
