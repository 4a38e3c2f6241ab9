#include "render/OffscreenRenderer.h"

#include "render/PngWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace render {

OffscreenRenderer::OffscreenRenderer(int width, int height, StbFont& font) : width(width), height(height) {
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
    backend->Draw(plan);
    // The picture is our own surface: read in place once the queued drawing is done, instead of
    // through SDL's general pixel conversion into a new buffer every frame.
    SDL_RenderFlush(renderer);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < width; ++x, out += 4) {
            const Uint32 argb = row[x];
            // R, G, B, A in memory order, one word at a time.
            const Uint32 rgba = std::endian::native == std::endian::little
                                    ? (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16)
                                    : (argb << 8) | (argb >> 24);
            std::memcpy(out, &rgba, sizeof rgba);
        }
    }
    return pixels;
}

void OffscreenRenderer::WritePng(const engine::Scene& scene, const std::filesystem::path& path) {
    render::WritePng(path, width, height, Draw(scene));
}

} // namespace render
