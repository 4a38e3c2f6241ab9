/*
 * Carries out frame plans with SDL calls. Draw renders the texture views into target textures
 * first and the screen's list last, so that the screen can show those pictures; Execute runs one
 * list's commands in order. When a filler is set, the screen's flat triangles are written straight
 * into the surface, so SDL's queued drawing has to be flushed around them to keep that order.
 * Textures and the glyph atlas stay cached between frames and are sent again when their version
 * moves on. DrawChanged also settles what the following Present sends to the window.
 */
#include "render/SdlBackend.h"

#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace render {

namespace {
SDL_Color ToSdl(engine::Color c) {
    // Clamped first, since converting a float outside the byte's range is undefined; the added
    // half rounds to nearest, so 0.5 gives 128 and 1.2 gives 255.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}
} // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer, StbFont& font) : renderer(renderer), font(font) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlBackend::~SdlBackend() {
    // Textures belong to their renderer, so the renderer must still exist here; destroying it is
    // left to whoever made it.
    for (auto& [key, tex] : textures) {
        SDL_DestroyTexture(tex.texture);
    }
    if (atlas) {
        SDL_DestroyTexture(atlas);
    }
}

SDL_Texture* SdlBackend::Atlas() {
    const int size = font.AtlasSize();
    if (!atlas) {
        atlas =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size, size);
        if (!atlas) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        // A size between whole pixels scales the glyphs; filtered, as the page filters them.
        SDL_SetTextureScaleMode(atlas, SDL_ScaleModeLinear);
    }
    // The version is noted after a successful upload, so a failed one is tried again at the next
    // call; meanwhile the texture is returned with the texels it had.
    if (atlasVersion != font.AtlasVersion() && SendChangedRows()) {
        atlasVersion = font.AtlasVersion();
    }
    return atlas;
}

// New glyphs land on a shelf or two: only the band of rows that changed is converted and sent.
bool SdlBackend::SendChangedRows() {
    const std::vector<std::uint8_t>& coverage = font.AtlasPixels();
    const int size = font.AtlasSize();
    const auto changed = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size);
        // Before the first upload `uploaded` is empty: the size test then counts each row as
        // changed and keeps memcmp from reading past its end.
        return uploaded.size() != coverage.size() ||
               std::memcmp(uploaded.data() + at, coverage.data() + at, static_cast<std::size_t>(size)) != 0;
    };
    int first = 0;
    while (first < size && !changed(first)) {
        ++first;
    }
    if (first == size) {
        return true;
    }
    int last = size - 1;
    // Needs no lower bound, because row `first` is known to differ and stops the search. If rows
    // 10 and 13 differ, the band starts at 10 and is 4 rows high.
    while (!changed(last)) {
        --last;
    }
    const SDL_Rect band{0, first, size, last - first + 1};
    void* texels = nullptr;
    int pitch = 0;
    // Locked memory need not hold the old texels, so the whole band is written below, including
    // unchanged rows between the changed ones.
    if (SDL_LockTexture(atlas, &band, &texels, &pitch) != 0) {
        return false;
    }
    for (int y = first; y <= last; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(texels) +
                                              static_cast<std::ptrdiff_t>(y - first) * pitch);
        const std::uint8_t* from = coverage.data() + static_cast<std::ptrdiff_t>(y) * size;
        for (int x = 0; x < size; ++x) {
            // Coverage 0x80 becomes 0x80FFFFFF: white, about half opaque.
            row[x] = (Uint32{from[x]} << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UnlockTexture(atlas);
    if (uploaded.size() != coverage.size()) {
        uploaded = coverage;
    } else {
        // Rows outside the band already compared equal, so copying the band alone makes `uploaded`
        // match the texture again.
        const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(first) * size;
        const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(last + 1) * size;
        std::copy(coverage.begin() + begin, coverage.begin() + end, uploaded.begin() + begin);
    }
    return true;
}

// Finds or makes the SDL texture for a render texture, keyed by its address. SDL fixes the access
// mode at creation, so a change between target and streaming use replaces the texture and loses
// its contents.
SDL_Texture* SdlBackend::TextureFor(const engine::RenderTexture& texture, bool asTarget) {
    CachedTexture& cached = textures[&texture];
    if (!cached.texture || cached.target != asTarget) {
        if (cached.texture) {
            SDL_DestroyTexture(cached.texture);
        }
        cached.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           asTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING,
                                           texture.Width(), texture.Height());
        cached.target = asTarget;
        // Forgets the old upload, so that a new streaming texture gets its pixels below.
        cached.version = ~0ull;
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    }
    // A target's picture comes from drawing into it, so the pixels in memory are not sent over it.
    if (!asTarget && cached.version != texture.Version() && cached.texture) {
        SDL_UpdateTexture(cached.texture, nullptr, texture.Pixels().data(), texture.Width() * 4);
        cached.version = texture.Version();
    }
    return cached.texture;
}

void SdlBackend::Draw(const FramePlan& plan) {
    for (const auto& [texture, list] : plan.textureViews) {
        SDL_Texture* target = TextureFor(*texture, true);
        // A view whose texture cannot become the target is skipped; drawing its list anyway would
        // land on whichever target was set before.
        if (target && SDL_SetRenderTarget(renderer, target) == 0) {
            Execute(list, false);
        }
    }
    SDL_SetRenderTarget(renderer, nullptr);
    Execute(plan.screen, true);
}

void SdlBackend::DrawChanged(const FramePlan& plan, const ChangedAreas& changes, int width, int height) {
    // Redrawing parts relies on the surface keeping its picture, which is promised when a filler
    // is set. Otherwise, or when Make declines, the whole plan is drawn and `changed` is left
    // unused by Present.
    presentWhole = !filler || !changed.Make(plan, changes, font, width, height);
    if (presentWhole) {
        Draw(plan);
    } else if (!changed.Rectangles().empty()) {
        Draw(changed.Plan());
    }
}

void SdlBackend::Present() {
    if (!window || presentWhole) {
        SDL_RenderPresent(renderer);
        return;
    }
    const std::vector<PixelBox>& boxes = changed.Rectangles();
    if (boxes.empty()) {
        return;
    }
    // The window is updated from its surface, so drawing still queued in SDL must reach the
    // surface first.
    SDL_RenderFlush(renderer);
    rects.clear();
    for (const PixelBox& box : boxes) {
        // Boxes end before `right` and `bottom`: left 10 and right 30 give a width of 20.
        rects.push_back({box.left, box.top, box.right - box.left, box.bottom - box.top});
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

void SdlBackend::FillTrianglesInto(SDL_Surface& screen) {
    filler = std::make_unique<SpanFiller>(screen);
}

void SdlBackend::PresentChangesOf(SDL_Window& shown) {
    window = &shown;
}

void SdlBackend::Execute(const DrawList& list, bool onScreen) {
    drawingScreen = onScreen;
    if (filler) {
        // The filler keeps its own clip apart from SDL's; one left by the previous list must not
        // cut this one.
        filler->SetClip(std::nullopt);
    }
    for (const DrawCommand& command : list.Commands()) {
        switch (command.kind) {
        case DrawCommand::Kind::Clear: {
            const SDL_Color c = ToSdl(command.color);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer);
            break;
        }
        case DrawCommand::Kind::Triangles:
            DrawTriangles(command.vertices);
            break;
        case DrawCommand::Kind::Texture: {
            scratch.clear();
            scratch.reserve(command.vertices.size());
            for (const Vertex& v : command.vertices) {
                scratch.push_back({SDL_FPoint{v.x, v.y}, ToSdl(v.color), SDL_FPoint{v.u, v.v}});
            }
            // Looked up before TextureFor, so that a texture drawn into as a view keeps its target
            // role. Asking for it as streaming would destroy the picture just rendered.
            auto it = textures.find(command.texture);
            const bool rendered = it != textures.end() && it->second.target;
            SDL_Texture* texture = TextureFor(*command.texture, rendered);
            SDL_RenderGeometry(renderer, texture, scratch.data(), static_cast<int>(scratch.size()), nullptr,
                               0);
            break;
        }
        case DrawCommand::Kind::Text:
            DrawText(command);
            break;
        case DrawCommand::Kind::Clip: {
            // The corner is cut to whole pixels and the size rounded up: x 3.7 with width 10.2
            // gives 3 and 11, which covers pixels 3 to 13.
            const SDL_Rect r{static_cast<int>(command.clip.x), static_cast<int>(command.clip.y),
                             static_cast<int>(std::ceil(command.clip.width)),
                             static_cast<int>(std::ceil(command.clip.height))};
            SDL_RenderSetClipRect(renderer, &r);
            // The filler writes to the surface past SDL, whose clip does not hold it back, so it
            // gets the same rectangle.
            if (filler) {
                filler->SetClip(r);
            }
            break;
        }
        case DrawCommand::Kind::NoClip:
            SDL_RenderSetClipRect(renderer, nullptr);
            if (filler) {
                filler->SetClip(std::nullopt);
            }
            break;
        }
    }
}

// Opaque runs are drawn without blending: the software renderer blends a triangle through a temporary
// surface the size of its bounds, which made the world's large opaque faces the frame's main cost, and
// blending at full alpha changes no pixel. Runs keep their order, so back-to-front drawing still holds.
void SdlBackend::DrawTriangles(const std::vector<Vertex>& vertices) {
    scratch.clear();
    scratch.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        scratch.push_back({SDL_FPoint{v.x, v.y}, ToSdl(v.color), SDL_FPoint{v.u, v.v}});
    }
    if (filler && drawingScreen) {
        // What SDL drew before must be in the surface first.
        SDL_RenderFlush(renderer);
        // Three vertices make a triangle; one or two left over at the end are ignored.
        for (std::size_t i = 0; i + 2 < scratch.size(); i += 3) {
            const SDL_Vertex* t = scratch.data() + i;
            const auto same = [](SDL_Color x, SDL_Color y) {
                return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
            };
            if (same(t[0].color, t[1].color) && same(t[0].color, t[2].color)) {
                filler->Fill(t[0].position, t[1].position, t[2].position, t[0].color);
            } else {
                // A gradient: SDL interpolates it.
                SDL_RenderGeometry(renderer, nullptr, t, 3, nullptr, 0);
                // Puts the gradient into the surface before the next flat triangle is written
                // there, or it would come out on top of that triangle.
                SDL_RenderFlush(renderer);
            }
        }
        return;
    }
    // One translucent corner makes the interpolated pixels near it translucent, so all three must
    // be at full alpha.
    auto opaque = [&](std::size_t first) {
        return scratch[first].color.a == 255 && scratch[first + 1].color.a == 255 &&
               scratch[first + 2].color.a == 255;
    };
    for (std::size_t begin = 0; begin + 2 < scratch.size();) {
        const bool solid = opaque(begin);
        std::size_t end = begin + 3;
        // Extends the run while the triangles are of the same sort. Two opaque, one translucent
        // and one opaque triangle make three calls, of 6, 3 and 3 vertices.
        while (end + 2 < scratch.size() && opaque(end) == solid) {
            end += 3;
        }
        SDL_SetRenderDrawBlendMode(renderer, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, scratch.data() + begin, static_cast<int>(end - begin), nullptr,
                           0);
        begin = end;
    }
    // Back to the mode the constructor set, which the gradient path relies on without setting it.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlBackend::DrawText(const DrawCommand& command) {
    const SDL_Color color = ToSdl(command.color);
    if (color.a == 0 || command.text.empty()) {
        return;
    }
    glyphs.clear();
    // Taken before Layout, which may restart the atlas; a different count afterwards reveals that
    // it did.
    const std::uint64_t clears = font.AtlasClears();
    font.Layout(command.text, command.size, command.bold, command.x, command.y, glyphs);
    if (font.AtlasClears() != clears) {
        // The atlas started over: the runs queued so far are drawn from the old texels first.
        SDL_RenderFlush(renderer);
    }
    // Fetched after Layout, so that glyphs it has just added are uploaded before they are copied.
    SDL_Texture* texture = Atlas();
    if (!texture) {
        return;
    }
    // White texels tinted per run, so that one atlas serves every colour and fade.
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    for (const GlyphQuad& q : glyphs) {
        // The quad's u and v count atlas texels, not fractions: u0 12 and u1 20 copy 8 columns.
        // The destination keeps its fractions.
        const SDL_Rect from{static_cast<int>(q.u0), static_cast<int>(q.v0), static_cast<int>(q.u1 - q.u0),
                            static_cast<int>(q.v1 - q.v0)};
        const SDL_FRect to{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
        SDL_RenderCopyF(renderer, texture, &from, &to);
    }
}

std::vector<std::uint8_t> SdlBackend::ReadPixels(int& width, int& height) {
    // A texture could still be the target, so the screen is selected before its size and pixels
    // are read.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        throw std::runtime_error(std::string("cannot read the picture: ") + SDL_GetError());
    }
    return rgba;
}

} // namespace render
