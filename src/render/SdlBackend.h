#pragma once

#include "render/Backend.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "render/SpanFiller.h"
#include "render/TextMeasurer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace render {

// Draws frame plans with an SDL renderer: a window's accelerated renderer or a software renderer on
// an off-screen surface (screenshots without a display). Text uses SDL_ttf with a cache of drawn runs.
class SdlBackend final : public Backend, public TextMeasurer {
public:
    // Throws std::runtime_error naming the font when it cannot be loaded.
    SdlBackend(SDL_Renderer* renderer, const std::filesystem::path& fontPath,
               const std::filesystem::path& boldFontPath);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void Draw(const FramePlan& plan);
    // The renderer knows its own output size.
    void Draw(const FramePlan& plan, int, int) override { Draw(plan); }
    void Present() override { SDL_RenderPresent(renderer); }
    // For a software renderer drawing into `screen`: the screen's flat triangles are filled straight
    // into it rather than through SDL's triangle filler, the frame's main cost; text, textures and
    // the pictures of render textures still go through SDL, in the same order.
    void FillTrianglesInto(SDL_Surface& screen);
    // The current picture of the screen as 8-bit RGBA, top row first.
    std::vector<std::uint8_t> ReadPixels(int& width, int& height);

    float Width(std::string_view text, float pixelSize, bool bold) const override;
    float LineHeight(float pixelSize) const override;

    // The first font file of the usual places that exists, or an empty path.
    static std::filesystem::path FindFont(bool bold);

private:
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = ~0ull;
        bool target = false;
    };

    void Execute(const DrawList& list, bool onScreen);
    void DrawTriangles(const std::vector<Vertex>& vertices);
    void DrawText(const DrawCommand& command);
    TTF_Font* Font(float pixelSize, bool bold) const;
    SDL_Texture* TextureFor(const engine::RenderTexture& texture, bool asTarget);
    void EvictText();

    SDL_Renderer* renderer;
    std::string fontPath;
    std::string boldFontPath;
    mutable std::map<std::pair<int, bool>, TTF_Font*> fonts;
    std::unordered_map<std::string, CachedText> texts;
    std::unordered_map<const engine::RenderTexture*, CachedTexture> textures;
    std::vector<SDL_Vertex> scratch;
    std::unique_ptr<SpanFiller> filler;
    bool drawingScreen = false;
    std::uint64_t frame = 0;
};

} // namespace render
