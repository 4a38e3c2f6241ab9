#pragma once

#include "render/TextMeasurer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace render {

// One glyph of a laid-out run: where it goes (pixels, top-left origin) and where its picture is in
// the atlas (texels).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// The game's two font faces, read and rasterised into one coverage atlas that every back end draws
// its text from, so that the window and the page show the same glyphs. A pixel size is the em size,
// snapped to a whole pixel; advances are whole pixels at the snapped size, with no kerning; the
// baseline lies at the font's ascent below the top of a run.
class StbFont final : public TextMeasurer {
public:
    // Reads the two font files; an empty bold path draws bold with the regular face. Throws
    // std::runtime_error naming the file when it cannot be read or is not a font.
    StbFont(const std::filesystem::path& regular, const std::filesystem::path& bold);
    // The faces the game ships in its content folder: fonts/DejaVuSans.ttf and its bold.
    static StbFont InContent(const std::filesystem::path& contentFolder);
    ~StbFont() override;
    StbFont(const StbFont&) = delete;
    StbFont& operator=(const StbFont&) = delete;

    float Width(std::string_view text, float pixelSize, bool bold) const override;
    float LineHeight(float pixelSize) const override;
    // The height of the picture of one run at a size: the ascent plus the descent.
    float RunHeight(float pixelSize) const;
    // Of the regular face: the ascent where Layout puts the baseline; the cap height from the font's
    // OS/2 table, or the outline of "H" in fonts whose table predates it; the descender of its
    // horizontal header.
    float Ascent(float pixelSize) const override;
    float CapHeight(float pixelSize) const override;
    float Descender(float pixelSize) const override;

    // Appends the quads of a run drawn with its top-left at (x, y), rasterising into the atlas any
    // glyph not there yet, and returns the run's advance (its Width). Invalid UTF-8 draws as U+FFFD.
    // The run starts on the nearest whole pixel, so that at a whole size every glyph covers whole
    // pixels and a back end that samples the nearest texel draws what one that filters draws.
    // When the atlas fills up it starts over, which keeps this run whole but leaves the quads of
    // earlier runs pointing at texels that are gone: a back end that batches runs draws those with the
    // old atlas first when AtlasClears() has changed.
    float Layout(std::string_view text, float pixelSize, bool bold, float x, float y,
                 std::vector<GlyphQuad>& out);

    // The atlas: one byte of coverage per texel, AtlasSize() x AtlasSize(), top row first.
    const std::vector<std::uint8_t>& AtlasPixels() const { return atlas; }
    int AtlasSize() const { return AtlasTexels; }
    // Changes whenever the atlas's texels change (a back end uploads it again then).
    std::uint64_t AtlasVersion() const { return version; }
    // How many times the atlas has been full and started over.
    std::uint64_t AtlasClears() const { return clears; }

private:
    struct Face;
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // in the atlas; empty for blank glyphs
        int left = 0, top = 0;                   // of the picture from the pen on the baseline
        int advance = 0;
    };
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    static constexpr int AtlasTexels = 1024;

    const Face& FaceFor(bool bold) const;
    // The glyph of a code point at a snapped size, rasterised into the atlas if it is not there yet;
    // nullptr when the atlas has no room left for it.
    const Glyph* Rasterised(char32_t codePoint, int size, bool bold);
    bool Place(int width, int height, int& x, int& y);
    void ClearAtlas();
    // Lays a run out once; false (with part of the run appended) when the atlas filled up and
    // `mayFail` was set.
    bool LayoutOnce(std::string_view text, int size, float scale, bool bold, float x, float y,
                    std::vector<GlyphQuad>& out, bool mayFail, float& advance);

    std::unique_ptr<Face> regularFace;
    std::unique_ptr<Face> boldFace;
    std::vector<std::uint8_t> atlas;
    std::vector<Shelf> shelves;
    int shelvesBottom = 1;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::uint64_t version = 1;
    std::uint64_t clears = 0;
};

} // namespace render
