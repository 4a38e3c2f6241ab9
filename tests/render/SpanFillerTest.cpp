// The span filler against SDL's own software renderer: both fill the off-screen picture's
// triangles, so a mesh must come out the same whichever of the two drew it.

#include "render/SpanFiller.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Width = 160;
constexpr int Height = 120;

struct Triangle {
    SDL_FPoint a, b, c;
    SDL_Color color;
};

struct Mesh {
    std::string name;
    std::vector<Triangle> triangles;
    std::optional<SDL_Rect> clip;
};

// A small generator of our own so that the meshes are the same with every standard library.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Between(float low, float high) {
        return low + (high - low) * static_cast<float>(Next() % 10001) / 10000.0f;
    }
    Uint8 Byte() { return static_cast<Uint8>(Next() & 0xFF); }

private:
    std::uint32_t state;
};

// Scattered triangles of every size and slant, fractional corners, some reaching off the picture,
// opaque and see-through.
Mesh Scattered() {
    Mesh mesh{"scattered", {}, std::nullopt};
    Dice dice(7);
    for (int i = 0; i < 60; ++i) {
        auto corner = [&] {
            return SDL_FPoint{dice.Between(-30, Width + 30), dice.Between(-30, Height + 30)};
        };
        const Uint8 alpha = i % 3 == 0 ? 255 : static_cast<Uint8>(40 + dice.Next() % 200);
        mesh.triangles.push_back(
            {corner(), corner(), corner(), {dice.Byte(), dice.Byte(), dice.Byte(), alpha}});
    }
    return mesh;
}

// A jittered grid of quads, two triangles each, see-through: a pixel on a shared edge that both
// triangles cover, or neither, shows as a darker or a missing dot.
Mesh Grid() {
    Mesh mesh{"grid", {}, std::nullopt};
    Dice dice(11);
    constexpr int Columns = 9;
    constexpr int Rows = 7;
    SDL_FPoint points[Rows + 1][Columns + 1];
    for (int row = 0; row <= Rows; ++row) {
        for (int column = 0; column <= Columns; ++column) {
            points[row][column] = {5.0f + static_cast<float>(column) * 16.5f + dice.Between(-4, 4),
                                   4.0f + static_cast<float>(row) * 16.0f + dice.Between(-4, 4)};
        }
    }
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const SDL_Color color{static_cast<Uint8>(column * 25), static_cast<Uint8>(row * 30), 200, 128};
            mesh.triangles.push_back(
                {points[row][column], points[row][column + 1], points[row + 1][column], color});
            mesh.triangles.push_back(
                {points[row][column + 1], points[row + 1][column + 1], points[row + 1][column], color});
        }
    }
    return mesh;
}

// A disc as the game builds its round shapes: a fan of thin slices around one centre, clipped.
Mesh ClippedFan() {
    Mesh mesh{"clipped fan", {}, SDL_Rect{20, 15, 110, 80}};
    constexpr int Slices = 48;
    const SDL_FPoint centre{80.3f, 60.7f};
    for (int i = 0; i < Slices; ++i) {
        auto rim = [&](int k) {
            const double angle = 2.0 * 3.14159265358979 * k / Slices;
            return SDL_FPoint{centre.x + static_cast<float>(70.0 * std::cos(angle)),
                              centre.y + static_cast<float>(50.0 * std::sin(angle))};
        };
        mesh.triangles.push_back({centre, rim(i), rim(i + 1), {250, static_cast<Uint8>(i * 5), 40, 150}});
    }
    return mesh;
}

// Slivers: nearly flat and nearly upright, one pixel wide or less, and corners far outside.
Mesh Slivers() {
    Mesh mesh{"slivers", {}, std::nullopt};
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        mesh.triangles.push_back(
            {{2, 3 + f * 9}, {158, 4 + f * 9.3f}, {80, 3.6f + f * 9}, {255, 255, 0, 255}});
        mesh.triangles.push_back(
            {{5 + f * 13, 1}, {5.8f + f * 13, 119}, {5 + f * 13.1f, 60}, {0, 255, 255, 200}});
    }
    mesh.triangles.push_back({{-5000, -4000}, {6000, 50}, {40, 9000}, {90, 10, 10, 70}});
    return mesh;
}

// Whole-pixel corners at every spacing up to 60 pixels: many pixel centres fall exactly on an edge,
// where the edge rule alone decides and any rounding in the filler shows.
Mesh Lattice() {
    Mesh mesh{"lattice", {}, std::nullopt};
    Dice dice(3);
    for (int i = 0; i < 3000; ++i) {
        const float x = static_cast<float>(dice.Next() % Width);
        const float y = static_cast<float>(dice.Next() % Height);
        auto near = [&](float at) {
            return at + static_cast<float>(static_cast<int>(dice.Next() % 121) - 60);
        };
        mesh.triangles.push_back(
            {{x, y}, {near(x), near(y)}, {near(x), near(y)}, {dice.Byte(), 90, 30, 255}});
    }
    return mesh;
}

SDL_Surface* Picture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_FillRect(surface, nullptr, 0xFF305070u);
    }
    return surface;
}

void DrawWithSdl(SDL_Surface& surface, const Mesh& mesh) {
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(&surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (mesh.clip) {
        SDL_RenderSetClipRect(renderer, &*mesh.clip);
    }
    std::vector<SDL_Vertex> vertices;
    for (const Triangle& t : mesh.triangles) {
        for (const SDL_FPoint p : {t.a, t.b, t.c}) {
            vertices.push_back({p, t.color, {0, 0}});
        }
    }
    EXPECT_EQ(
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0),
        0)
        << SDL_GetError();
    SDL_RenderFlush(renderer);
    SDL_DestroyRenderer(renderer);
}

void DrawWithSpans(SDL_Surface& surface, const Mesh& mesh) {
    render::SpanFiller filler(surface);
    filler.SetClip(mesh.clip);
    for (const Triangle& t : mesh.triangles) {
        filler.Fill(t.a, t.b, t.c, t.color);
    }
}

Uint32 PixelAt(const SDL_Surface& surface, int x, int y) {
    return static_cast<const Uint32*>(surface.pixels)[y * surface.pitch / 4 + x];
}

struct Difference {
    int pixels = 0;
    int largestStep = 0;
    std::string first;
};

Difference Compare(const SDL_Surface& bySdl, const SDL_Surface& bySpans) {
    Difference d;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Uint32 p = PixelAt(bySdl, x, y);
            const Uint32 q = PixelAt(bySpans, x, y);
            if (p == q) {
                continue;
            }
            ++d.pixels;
            for (int shift = 0; shift < 32; shift += 8) {
                d.largestStep = std::max(d.largestStep, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                                 static_cast<int>((q >> shift) & 0xFF)));
            }
            if (d.first.empty()) {
                d.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return d;
}

std::string Describe(const Triangle& t) {
    auto point = [](SDL_FPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; };
    return point(t.a) + " " + point(t.b) + " " + point(t.c);
}

// Each triangle alone, so that overdraw hides no pixel: both must cover exactly the same pixels.
TEST(SpanFiller, CoversThePixelsSdlsSoftwareRendererCovers) {
    SDL_Surface* bySdl = Picture();
    SDL_Surface* bySpans = Picture();
    ASSERT_TRUE(bySdl && bySpans) << SDL_GetError();
    for (const Mesh& mesh : {Scattered(), Grid(), ClippedFan(), Slivers(), Lattice()}) {
        int differing = 0;
        for (const Triangle& triangle : mesh.triangles) {
            const Mesh one{
                mesh.name, {{triangle.a, triangle.b, triangle.c, {255, 255, 255, 255}}}, mesh.clip};
            SDL_FillRect(bySdl, nullptr, 0xFF000000u);
            SDL_FillRect(bySpans, nullptr, 0xFF000000u);
            DrawWithSdl(*bySdl, one);
            DrawWithSpans(*bySpans, one);
            const Difference d = Compare(*bySdl, *bySpans);
            if (d.pixels > 0 && ++differing <= 3) {
                ADD_FAILURE() << mesh.name << ": " << d.pixels << " pixels differ, the first at " << d.first
                              << ", in the triangle " << Describe(triangle);
            }
        }
        EXPECT_EQ(differing, 0) << mesh.name << ": triangles of " << mesh.triangles.size() << " that differ";
    }
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(bySpans);
}

// See-through meshes in which no pixel is blended twice (shared edges belong to one triangle). SDL
// picks its blitter at run time, and the one it picks rounds a blend up to two steps per channel off
// the portable formula the filler uses (measured over every alpha and many colour pairs); more than
// that, or a pixel left out or blended twice on a shared edge, is a fault.
TEST(SpanFiller, BlendsSeeThroughMeshesAsSdlDoesWithinItsRounding) {
    for (const Mesh& mesh : {Grid(), ClippedFan()}) {
        SDL_Surface* bySdl = Picture();
        SDL_Surface* bySpans = Picture();
        ASSERT_TRUE(bySdl && bySpans) << SDL_GetError();
        DrawWithSdl(*bySdl, mesh);
        DrawWithSpans(*bySpans, mesh);
        const Difference d = Compare(*bySdl, *bySpans);
        EXPECT_LE(d.largestStep, 2) << mesh.name << ": " << d.pixels << " pixels differ, the first at "
                                    << d.first;
        SDL_FreeSurface(bySdl);
        SDL_FreeSurface(bySpans);
    }
}

} // namespace
