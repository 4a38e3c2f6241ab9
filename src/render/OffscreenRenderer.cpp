#include "render/OffscreenRenderer.h"

#include "render/PngWriter.h"

#include <stdexcept>
#include <string>

namespace render {

OffscreenRenderer::OffscreenRenderer(int width, int height) : width(width), height(height) {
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
    backend = std::make_unique<SdlBackend>(renderer, SdlBackend::FindFont(false), SdlBackend::FindFont(true));
    frames = std::make_unique<FrameRenderer>(*backend);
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

std::vector<std::uint8_t> OffscreenRenderer::Draw(const engine::Scene& scene) {
    frames->Build(scene, width, height, plan);
    backend->Draw(plan);
    int w = 0;
    int h = 0;
    return backend->ReadPixels(w, h);
}

void OffscreenRenderer::WritePng(const engine::Scene& scene, const std::filesystem::path& path) {
    const auto pixels = Draw(scene);
    render::WritePng(path, width, height, pixels);
}

} // namespace render
