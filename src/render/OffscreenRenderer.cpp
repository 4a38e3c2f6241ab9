/*
 * Draws a scene into a surface in memory and hands the picture out as RGBA bytes or as a PNG. Each
 * Draw builds a plan, then either repaints and copies the changed rectangles or, on the first
 * frame and when DrawChanges declines, draws and copies the whole picture. Both the surface and
 * `pixels` carry the previous frame over, so whatever area is redrawn in one must also be read
 * back into the other.
 */
#include "render/OffscreenRenderer.h"

#include "render/PngWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace render {

OffscreenRenderer::OffscreenRenderer(int width, int height, StbFont& font)
    : width(width), height(height), font(font) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a picture needs a positive size");
    }
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        throw std::runtime_error(std::string("cannot make an off-screen picture: ") + SDL_GetError());
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        throw std::runtime_error(std::string("cannot start the software renderer: ") + SDL_GetError());
    }
    backend = std::make_unique<SdlBackend>(renderer, font);
    backend->FillTrianglesInto(*surface);
    frames = std::make_unique<FrameRenderer>(font);
}

OffscreenRenderer::~OffscreenRenderer() {
    // The backend's destructor destroys textures that belong to the renderer, and the renderer
    // draws into the surface, so they go in this order.
    backend.reset();
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    if (surface) {
        SDL_FreeSurface(surface);
    }
}

const std::vector<std::uint8_t>& OffscreenRenderer::Draw(const engine::Scene& scene) {
    frames->Build(scene, width, height, plan);
    // Until one whole picture has been drawn there is nothing for the changes to lie over and
    // `pixels` is still empty, so `drawn` is tested first.
    if (drawn && DrawChanges()) {
        return pixels;
    }
    backend->Draw(plan);
    drawn = true;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    ReadBack({0, 0, width, height});
    return pixels;
}

bool OffscreenRenderer::DrawChanges() {
    if (!changed.Make(plan, frames->ScreenChanges(), font, width, height)) {
        return false;
    }
    // No rectangles means the same picture as before: `pixels` already holds it.
    if (changed.Rectangles().empty()) {
        return true;
    }
    backend->Draw(changed.Plan());
    for (const PixelBox& rectangle : changed.Rectangles()) {
        ReadBack(rectangle);
    }
    return true;
}

void OffscreenRenderer::ReadBack(const PixelBox& area) {
    // The picture is our own surface: read in place once the queued drawing is done, instead of
    // through SDL's general pixel conversion into a new buffer every frame.
    SDL_RenderFlush(renderer);
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        // `pixels` has no padding between rows, while the surface's rows are `pitch` bytes apart.
        // With width 100, row 2 and left 5 start at byte (200 + 5) * 4 = 820.
        std::uint8_t* out = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(area.left)) *
                                                4;
        for (int x = area.left; x < area.right; ++x, out += 4) {
            // For example 0xFF102030 becomes 0xFF302010 on a little-endian machine, which lies in
            // memory as 10 20 30 FF.
            const Uint32 argb = row[x];
            // R, G, B, A in memory order, one word at a time.
            const Uint32 rgba = std::endian::native == std::endian::little
                                    ? (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16)
                                    : (argb << 8) | (argb >> 24);
            std::memcpy(out, &rgba, sizeof rgba);
        }
    }
}

void OffscreenRenderer::WritePng(const engine::Scene& scene, const std::filesystem::path& path) {
    render::WritePng(path, width, height, Draw(scene));
}

} // namespace render
