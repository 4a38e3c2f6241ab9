#pragma once

#include "render/Backend.h"
#include "render/ChangedPlan.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "render/SpanFiller.h"
#include "render/StbFont.h"

#include <SDL.h>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// Draws frame plans with an SDL renderer: a window's accelerated renderer or a software renderer on
// an off-screen surface (screenshots without a display). Text comes from the font's glyph atlas, the
// one the browser's back end draws from, kept in a texture.
class SdlBackend final : public Backend {
public:
    SdlBackend(SDL_Renderer* renderer, StbFont& font);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void Draw(const FramePlan& plan);
    // The renderer knows its own output size.
    void Draw(const FramePlan& plan, int, int) override {
        presentWhole = true;
        Draw(plan);
    }
    void DrawChanged(const FramePlan& plan, const ChangedAreas& changes, int width, int height) override;
    void Present() override;
    // For a software renderer drawing into `screen`: the screen's flat triangles are filled straight
    // into it rather than through SDL's triangle filler, the frame's main cost; text, textures and
    // the pictures of render textures still go through SDL, in the same order. The surface keeps its
    // picture, so DrawChanged redraws only the changed rectangles.
    void FillTrianglesInto(SDL_Surface& screen);
    // The surface filled is `window`'s: Present sends only the rectangles DrawChanged redrew.
    void PresentChangesOf(SDL_Window& window);
    // The current picture of the screen as 8-bit RGBA, top row first.
    std::vector<std::uint8_t> ReadPixels(int& width, int& height);

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = ~0ull;
        bool target = false;
    };

    void Execute(const DrawList& list, bool onScreen);
    void DrawTriangles(const std::vector<Vertex>& vertices);
    void DrawText(const DrawCommand& command);
    SDL_Texture* TextureFor(const engine::RenderTexture& texture, bool asTarget);
    // The atlas's texture, its texels white with the coverage as alpha, brought up to date.
    SDL_Texture* Atlas();
    // Sends the rows of the atlas that differ from `uploaded`, and keeps them there; false when the
    // texture could not take them.
    bool SendChangedRows();

    SDL_Renderer* renderer;
    StbFont& font;
    SDL_Texture* atlas = nullptr;
    std::uint64_t atlasVersion = ~0ull;
    // The coverage the atlas texture holds.
    std::vector<std::uint8_t> uploaded;
    std::vector<GlyphQuad> glyphs;
    std::unordered_map<const engine::RenderTexture*, CachedTexture> textures;
    std::vector<SDL_Vertex> scratch;
    std::unique_ptr<SpanFiller> filler;
    ChangedPlan changed;
    SDL_Window* window = nullptr;
    std::vector<SDL_Rect> rects;
    // What the next Present sends of the window's surface: all of it, or only `changed`'s rectangles.
    bool presentWhole = true;
    bool drawingScreen = false;
};

} // namespace render
