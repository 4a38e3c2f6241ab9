// The desktop's text is the font's glyph atlas drawn as it is: each glyph's coverage tinted by the
// run's colour on whole pixels, also for runs laid out before the atlas filled up and started over.

#include "render/SdlBackend.h"
#include "render/StbFont.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using render::GlyphQuad;
using render::StbFont;

const std::filesystem::path Content = std::filesystem::path(ZOO_SOURCE_DIR) / "content";
constexpr int Width = 320;
constexpr int Height = 96;

struct TextRun {
    std::string text;
    float x, y, size;
    bool bold;
};

class SdlBackendText : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
    }

    // One channel of the picture at a pixel.
    int At(const std::vector<std::uint8_t>& rgba, int x, int y, int channel) const {
        return rgba[(static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4 +
                    static_cast<std::size_t>(channel)];
    }

    // The red channel of a white picture with `run` drawn in black over it, from a font of its own:
    // the glyphs' coverage does not depend on where the atlas keeps them.
    static std::vector<int> Expected(const TextRun& run) {
        StbFont reference = StbFont::InContent(Content);
        std::vector<GlyphQuad> quads;
        reference.Layout(run.text, run.size, run.bold, run.x, run.y, quads);
        std::vector<int> red(static_cast<std::size_t>(Width) * Height, 255);
        const std::vector<std::uint8_t>& atlas = reference.AtlasPixels();
        for (const GlyphQuad& q : quads) {
            for (int y = static_cast<int>(q.y0); y < static_cast<int>(q.y1); ++y) {
                for (int x = static_cast<int>(q.x0); x < static_cast<int>(q.x1); ++x) {
                    const int u = static_cast<int>(q.u0) + x - static_cast<int>(q.x0);
                    const int v = static_cast<int>(q.v0) + y - static_cast<int>(q.y0);
                    const int coverage = atlas[static_cast<std::size_t>(v) * reference.AtlasSize() +
                                               static_cast<std::size_t>(u)];
                    int& pixel = red[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)];
                    pixel = pixel * (255 - coverage) / 255;
                }
            }
        }
        return red;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(SdlBackendText, DrawsTheAtlasGlyphsTintedOnWholePixels) {
    StbFont font = StbFont::InContent(Content);
    render::SdlBackend backend(renderer, font);
    render::FramePlan plan;
    plan.screen.Clear(engine::Color{1, 1, 1, 1});
    // The second run brings glyphs of its own into the atlas, and is tinted blue: its red is as a black
    // run's would be, its blue untouched.
    const TextRun black{"Zoo Isles!", 10.4f, 2.6f, 24, false};
    const TextRun blue{"Hippo 2/3", 30, 50.2f, 17, true};
    plan.screen.Text(black.text, black.x, black.y, black.size, engine::Color{0, 0, 0, 1}, black.bold);
    plan.screen.Text(blue.text, blue.x, blue.y, blue.size, engine::Color{0, 0, 1, 1}, blue.bold);
    backend.Draw(plan);
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgba = backend.ReadPixels(width, height);
    ASSERT_EQ(width, Width);

    for (const TextRun* run : {&black, &blue}) {
        const std::vector<int> expected = Expected(*run);
        const int top = run == &black ? 0 : 40;
        int inked = 0;
        for (int y = top; y < top + 40; ++y) {
            for (int x = 0; x < Width; ++x) {
                const int want = expected[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)];
                inked += want < 128;
                ASSERT_NEAR(At(rgba, x, y, 0), want, 2) << run->text << " at " << x << ", " << y;
                ASSERT_NEAR(At(rgba, x, y, 2), run == &blue ? 255 : want, 2)
                    << run->text << " at " << x << ", " << y;
            }
        }
        EXPECT_GT(inked, 100) << run->text << " left next to no ink";
    }
}

TEST_F(SdlBackendText, ARunDrawnBeforeTheAtlasStartsOverKeepsItsGlyphs) {
    StbFont font = StbFont::InContent(Content);
    render::SdlBackend backend(renderer, font);
    render::FramePlan plan;
    plan.screen.Clear(engine::Color{1, 1, 1, 1});
    const TextRun first{"Gjpqy, Bold", 8, 12, 30, true};
    plan.screen.Text(first.text, first.x, first.y, first.size, engine::Color{0, 0, 0, 1}, first.bold);
    // Large alphabets off the picture fill the atlas until it starts over, within the same frame.
    for (int size = 90; size < 140; ++size) {
        plan.screen.Text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 4 * Width, 0,
                         static_cast<float>(size), engine::Color{0, 0, 0, 1}, false);
    }
    backend.Draw(plan);
    ASSERT_GT(font.AtlasClears(), 0u) << "the atlas never filled up";
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgba = backend.ReadPixels(width, height);

    const std::vector<int> expected = Expected(first);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            ASSERT_NEAR(At(rgba, x, y, 0),
                        expected[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)], 2)
                << "at " << x << ", " << y;
        }
    }
}

} // namespace
