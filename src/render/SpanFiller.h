#pragma once

#include <SDL.h>
#include <optional>

namespace render {

// Fills flat-coloured triangles straight into a 32-bit ARGB surface, row span by row span: the
// off-screen picture's triangles, which SDL's software renderer fills by testing every pixel of each
// triangle's bounds (and blends through a temporary surface per triangle). As in SDL's filler, the
// corners are taken on whole pixels and a pixel is covered when its centre lies inside (edges
// half-open, so triangles sharing an edge never both cover it): the shapes come out the same, pixel
// for pixel. See-through colours may differ by a rounding step or two (see Blend).
class SpanFiller {
public:
    // The surface must be SDL_PIXELFORMAT_ARGB8888 and outlive the filler.
    explicit SpanFiller(SDL_Surface& surface);

    // Limits filling to the rectangle, as SDL_RenderSetClipRect does; nullopt for the whole surface.
    void SetClip(std::optional<SDL_Rect> clip);
    // Blends with the colour's alpha over what is there, as SDL_BLENDMODE_BLEND does.
    void Fill(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color);

private:
    SDL_Surface& surface;
    SDL_Rect bounds;
};

} // namespace render
