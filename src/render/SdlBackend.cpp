/*
 * Replays a frame plan through an SDL renderer: the render textures' lists first, then the
 * screen's, which may sample them. Opened fonts, drawn texts and textures are cached between
 * frames, and a frame counter ages the texts. With a span filler set, the screen's flat triangles
 * are written straight into the surface while SDL queues its own work, so the two are kept in
 * order by flushing.
 */
#include "render/SdlBackend.h"

#include "engine/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace render {

namespace {
SDL_Color ToSdl(engine::Color c) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128. Values outside 0..1 are clamped
    // first, since they would not fit a byte.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Font sizes are snapped so that a smoothly animated size does not fill the cache.
int SnapSize(float pixelSize) {
    // 13.6 becomes 14 and 3 becomes 6. Callers multiply by the asked size over the snapped one, so
    // results still follow the exact size.
    return std::max(6, static_cast<int>(std::lround(pixelSize)));
}
} // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer, const std::filesystem::path& fontPath,
                       const std::filesystem::path& boldFontPath)
    : renderer(renderer), fontPath(fontPath.string()), boldFontPath(boldFontPath.string()) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
    }
    // Opening the regular face once makes a bad path fail here; later failures to open a font only
    // give a null that callers work around.
    if (!Font(24, false)) {
        throw std::runtime_error("cannot load the font \"" + this->fontPath + "\": " + TTF_GetError());
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlBackend::~SdlBackend() {
    // Must run while the renderer still exists, because these textures belong to it.
    for (auto& [key, text] : texts) {
        SDL_DestroyTexture(text.texture);
    }
    for (auto& [key, tex] : textures) {
        SDL_DestroyTexture(tex.texture);
    }
    for (auto& [key, font] : fonts) {
        // A font that could not be opened is kept as null.
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

std::filesystem::path SdlBackend::FindFont(bool bold) {
    const char* regular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
    const char* heavy[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
    for (const char* candidate : bold ? heavy : regular) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    // An empty regular path makes the constructor throw, while an empty bold path makes Font use
    // the regular face.
    return {};
}

TTF_Font* SdlBackend::Font(float pixelSize, bool bold) const {
    // Without a bold file, bold requests share the regular entry instead of opening the same file
    // twice.
    const auto key = std::pair(SnapSize(pixelSize), bold && !boldFontPath.empty());
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        TTF_Font* font = TTF_OpenFont(key.second ? boldFontPath.c_str() : fontPath.c_str(), key.first);
        // A null from a failed open is stored too, so the file is not tried again on each call.
        it = fonts.emplace(key, font).first;
    }
    return it->second;
}

float SdlBackend::Width(std::string_view text, float pixelSize, bool bold) const {
    TTF_Font* font = Font(pixelSize, bold);
    int w = 0;
    int h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) {
        // An estimate by bytes, not characters: three bytes at size 20 give 33.
        return static_cast<float>(text.size()) * pixelSize * 0.55f;
    }
    // At 13.6 the text is measured at 14 and scaled by 13.6 / 14, the ratio DrawText uses, so
    // measure and drawing agree.
    return static_cast<float>(w) * pixelSize / static_cast<float>(SnapSize(pixelSize));
}

float SdlBackend::LineHeight(float pixelSize) const {
    TTF_Font* font = Font(pixelSize, false);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) * pixelSize /
                      static_cast<float>(SnapSize(pixelSize))
                : pixelSize * 1.2f;
}

SDL_Texture* SdlBackend::TextureFor(const engine::RenderTexture& texture, bool asTarget) {
    CachedTexture& cached = textures[&texture];
    // A target and a streaming texture are different kinds to SDL, so a change of use means making
    // the texture anew, which loses its contents.
    if (!cached.texture || cached.target != asTarget) {
        if (cached.texture) {
            SDL_DestroyTexture(cached.texture);
        }
        cached.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           asTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING,
                                           texture.Width(), texture.Height());
        cached.target = asTarget;
        // Stands for "nothing uploaded yet", so a new streaming texture gets its pixels below.
        cached.version = ~0ull;
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    }
    // A target holds what was drawn into it and must not be overwritten with the pixels in memory.
    // Other textures are uploaded only when their version has changed.
    if (!asTarget && cached.version != texture.Version() && cached.texture) {
        SDL_UpdateTexture(cached.texture, nullptr, texture.Pixels().data(), texture.Width() * 4);
        cached.version = texture.Version();
    }
    return cached.texture;
}

void SdlBackend::Draw(const FramePlan& plan) {
    ++frame;
    // Render textures come before the screen so that the screen shows this frame's pictures. One
    // whose target cannot be made or set is skipped, or its list would land on whatever target is
    // current.
    for (const auto& [texture, list] : plan.textureViews) {
        SDL_Texture* target = TextureFor(*texture, true);
        if (target && SDL_SetRenderTarget(renderer, target) == 0) {
            Execute(list, false);
        }
    }
    SDL_SetRenderTarget(renderer, nullptr);
    Execute(plan.screen, true);
    EvictText();
}

void SdlBackend::FillTrianglesInto(SDL_Surface& screen) {
    // The filler writes at once while SDL's calls wait in a queue, hence the flushes in
    // DrawTriangles.
    filler = std::make_unique<SpanFiller>(screen);
}

void SdlBackend::Execute(const DrawList& list, bool onScreen) {
    drawingScreen = onScreen;
    // A clip left over from the previous list must not limit this one's fills.
    if (filler) {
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
            // A texture that was rendered into must be asked for as a target again; asking for a
            // streaming one would destroy its picture. It stays a target in later frames, even in
            // those that do not redraw it.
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
            // The corner is cut to whole pixels and the size rounded up: x 10.7 and width 20.2
            // give 10 and 21. SDL and the filler get the same rectangle because both draw into the
            // screen.
            const SDL_Rect r{static_cast<int>(command.clip.x), static_cast<int>(command.clip.y),
                             static_cast<int>(std::ceil(command.clip.width)),
                             static_cast<int>(std::ceil(command.clip.height))};
            SDL_RenderSetClipRect(renderer, &r);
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
    // The filler knows only the screen's surface, so lists for render textures take the SDL path
    // below.
    if (filler && drawingScreen) {
        // What SDL drew before must be in the surface first.
        SDL_RenderFlush(renderer);
        for (std::size_t i = 0; i + 2 < scratch.size(); i += 3) {
            const SDL_Vertex* t = scratch.data() + i;
            const auto same = [](SDL_Color x, SDL_Color y) {
                return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
            };
            // The filler takes a single colour, so all three corners must match, alpha included.
            if (same(t[0].color, t[1].color) && same(t[0].color, t[2].color)) {
                filler->Fill(t[0].position, t[1].position, t[2].position, t[0].color);
            } else {
                // A gradient: SDL interpolates it.
                SDL_RenderGeometry(renderer, nullptr, t, 3, nullptr, 0);
                // The next flat triangle is written immediately, so a gradient still in the queue
                // would end up on top of it.
                SDL_RenderFlush(renderer);
            }
        }
        return;
    }
    auto opaque = [&](std::size_t first) {
        // One see-through corner is enough to make the whole triangle need blending.
        return scratch[first].color.a == 255 && scratch[first + 1].color.a == 255 &&
               scratch[first + 2].color.a == 255;
    };
    for (std::size_t begin = 0; begin + 2 < scratch.size();) {
        const bool solid = opaque(begin);
        std::size_t end = begin + 3;
        // Extends the run while triangles are of the same sort: alphas 255, 255, 128, 255 give
        // three calls, of two, one and one triangles.
        while (end + 2 < scratch.size() && opaque(end) == solid) {
            end += 3;
        }
        SDL_SetRenderDrawBlendMode(renderer, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, scratch.data() + begin, static_cast<int>(end - begin), nullptr,
                           0);
        begin = end;
    }
    // The gradient branch above sets no mode of its own and relies on blending being on again.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlBackend::DrawText(const DrawCommand& command) {
    const SDL_Color color = ToSdl(command.color);
    if (color.a == 0 || command.text.empty()) {
        return;
    }
    const int size = SnapSize(command.size);
    std::string key = command.text;
    // The separator keeps text and size apart: without it, "Lv" at 124 and "Lv1" at 24 would share
    // the key "Lv124r".
    key += '\x1f' + std::to_string(size) + (command.bold ? "b" : "r");
    // Creates the entry if needed. When drawing the text fails, the entry stays without a texture
    // and the next draw tries again.
    CachedText& cached = texts[key];
    if (!cached.texture) {
        TTF_Font* font = Font(command.size, command.bold);
        if (!font) {
            return;
        }
        // Rendered white and tinted per draw, so one texture serves every colour and fade.
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, command.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            return;
        }
        cached.texture = SDL_CreateTextureFromSurface(renderer, surface);
        cached.width = surface->w;
        cached.height = surface->h;
        SDL_FreeSurface(surface);
        if (!cached.texture) {
            return;
        }
    }
    cached.lastUsed = frame;
    SDL_SetTextureColorMod(cached.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(cached.texture, color.a);
    // Brings the snapped size back to the asked one: a run 70 pixels wide at 14 is drawn 68 wide
    // for 13.6.
    const float k = command.size / static_cast<float>(size);
    const SDL_FRect dest{command.x, command.y, static_cast<float>(cached.width) * k,
                         static_cast<float>(cached.height) * k};
    SDL_RenderCopyF(renderer, cached.texture, nullptr, &dest);
}

void SdlBackend::EvictText() {
    // The cache is swept every 120th frame only. A text last used in frame 100 survives the sweep
    // at 240, being 140 frames old, and goes at 360.
    if (frame % 120 != 0) {
        return;
    }
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > 240) {
            SDL_DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::uint8_t> SdlBackend::ReadPixels(int& width, int& height) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Packed ABGR lies in memory as R, G, B, A on little-endian machines.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        throw std::runtime_error(std::string("cannot read the picture: ") + SDL_GetError());
    }
    return rgba;
}

} // namespace render
