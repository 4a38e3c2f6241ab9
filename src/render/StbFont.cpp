#include "render/StbFont.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace render {

namespace {

constexpr char32_t Replacement = 0xFFFD;
// Empty texels around every glyph, so that filtering at a quad's edge never picks up a neighbour.
constexpr int Gap = 1;

// Sizes are snapped so that a smoothly animated size does not fill the atlas; the cap only keeps
// absurd sizes (and NaN) from overflowing.
int SnapSize(float pixelSize) {
    if (!(pixelSize < 4096.0f)) {
        pixelSize = 4096.0f;
    }
    return std::max(6, static_cast<int>(std::lround(pixelSize)));
}

std::uint32_t ReadU32(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// The font reader trusts the table directory, so a file whose tables run past its end would be read
// out of bounds: check that much before handing it over.
bool TablesInside(const std::vector<unsigned char>& data, std::size_t start) {
    if (start + 12 > data.size()) {
        return false;
    }
    const std::size_t tables = (std::size_t{data[start + 4]} << 8) | data[start + 5];
    if (tables == 0 || start + 12 + tables * 16 > data.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t entry = start + 12 + i * 16;
        const std::uint64_t offset = ReadU32(data, entry + 8);
        const std::uint64_t length = ReadU32(data, entry + 12);
        if (offset + length > data.size()) {
            return false;
        }
    }
    return true;
}

} // namespace

struct StbFont::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int unitsPerEm = 0;
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    int capHeight = 0;

    explicit Face(const std::filesystem::path& path) {
        // Throws engine::FileReadError naming the file.
        const std::string bytes = engine::ReadWholeFile(path);
        data.assign(bytes.begin(), bytes.end());
        const bool collection = data.size() >= 16 && std::memcmp(data.data(), "ttcf", 4) == 0;
        const int start =
            data.size() >= 12 && (collection ? TablesInside(data, ReadU32(data, 12)) : TablesInside(data, 0))
                ? stbtt_GetFontOffsetForIndex(data.data(), 0)
                : -1;
        if (start < 0 || stbtt_InitFont(&info, data.data(), start) == 0) {
            throw std::runtime_error("\"" + path.string() + "\" is not a font file");
        }
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
        unitsPerEm = static_cast<int>(std::lround(1.0f / scale));
        stbtt_GetFontVMetrics(&info, &ascender, &descender, &lineGap);
        capHeight = ReadCapHeight();
    }

    // sCapHeight came with version 2 of the OS/2 table, at byte 88.
    int ReadCapHeight() const {
        const std::uint32_t os2 =
            stbtt__find_table(info.data, static_cast<stbtt_uint32>(info.fontstart), "OS/2");
        if (os2 != 0 && os2 + 90 <= data.size() && ((data[os2] << 8) | data[os2 + 1]) >= 2) {
            return static_cast<std::int16_t>((data[os2 + 88] << 8) | data[os2 + 89]);
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        return stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1) != 0 ? y1 : ascender;
    }

    // A vertical metric at a size in whole pixels, rounded up from its 26.6 fixed-point value as a
    // hinting rasteriser rounds it: the line heights the layouts were made with.
    int Pixels(int units, int size) const {
        const double fixed = std::round(static_cast<double>(units) * size * 64.0 / unitsPerEm);
        return static_cast<int>(std::ceil(fixed / 64.0));
    }
    int Ascent(int size) const { return Pixels(ascender, size); }
    int RunHeight(int size) const { return Pixels(ascender - descender, size); }
    int LineSkip(int size) const { return Pixels(ascender - descender + lineGap, size); }

    int GlyphIndex(char32_t codePoint) const {
        return stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint));
    }
    float Scale(int size) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size)); }
    // Hinted advances are whole pixels; rounding the outline's advance comes closest to them.
    int Advance(int glyph, int size) const {
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        return static_cast<int>(std::lround(static_cast<float>(advance) * Scale(size)));
    }
};

namespace {

// The code points of a run; each byte of a malformed sequence stands for one U+FFFD.
template <typename Visit> void ForEachCodePoint(std::string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const std::optional<char32_t> decoded = engine::Utf8::Decode(text, i, length);
        if (!decoded) {
            length = 1;
        }
        visit(decoded.value_or(Replacement));
        i += length;
    }
}

} // namespace

StbFont::StbFont(const std::filesystem::path& regular, const std::filesystem::path& bold)
    : regularFace(std::make_unique<Face>(regular)),
      boldFace(bold.empty() ? nullptr : std::make_unique<Face>(bold)),
      atlas(static_cast<std::size_t>(AtlasTexels) * AtlasTexels, 0) {}

StbFont::~StbFont() = default;

StbFont StbFont::InContent(const std::filesystem::path& contentFolder) {
    return StbFont(contentFolder / "fonts" / "DejaVuSans.ttf",
                   contentFolder / "fonts" / "DejaVuSans-Bold.ttf");
}

const StbFont::Face& StbFont::FaceFor(bool bold) const {
    return bold && boldFace ? *boldFace : *regularFace;
}

float StbFont::Width(std::string_view text, float pixelSize, bool bold) const {
    const int size = SnapSize(pixelSize);
    const Face& face = FaceFor(bold);
    int advance = 0;
    ForEachCodePoint(text, [&](char32_t c) { advance += face.Advance(face.GlyphIndex(c), size); });
    // Scaled as Layout scales its pen, so that a run's measure and its drawing agree to the bit.
    return static_cast<float>(advance) * (pixelSize / static_cast<float>(size));
}

float StbFont::LineHeight(float pixelSize) const {
    const int size = SnapSize(pixelSize);
    return static_cast<float>(regularFace->LineSkip(size)) * pixelSize / static_cast<float>(size);
}

float StbFont::RunHeight(float pixelSize) const {
    const int size = SnapSize(pixelSize);
    return static_cast<float>(regularFace->RunHeight(size)) * pixelSize / static_cast<float>(size);
}

float StbFont::Ascent(float pixelSize) const {
    const int size = SnapSize(pixelSize);
    return static_cast<float>(regularFace->Ascent(size)) * pixelSize / static_cast<float>(size);
}

// The outline's heights scale exactly: a glyph drawn at a snapped size is scaled back to the pixel size.
float StbFont::CapHeight(float pixelSize) const {
    return static_cast<float>(regularFace->capHeight) * pixelSize /
           static_cast<float>(regularFace->unitsPerEm);
}

float StbFont::Descender(float pixelSize) const {
    return static_cast<float>(-regularFace->descender) * pixelSize /
           static_cast<float>(regularFace->unitsPerEm);
}

float StbFont::Layout(std::string_view text, float pixelSize, bool bold, float x, float y,
                      std::vector<GlyphQuad>& out) {
    const int size = SnapSize(pixelSize);
    const float scale = pixelSize / static_cast<float>(size);
    x = std::round(x);
    y = std::round(y);
    const std::size_t start = out.size();
    float advance = 0;
    if (!LayoutOnce(text, size, scale, bold, x, y, out, true, advance)) {
        // Full: start over so that the whole run is in the atlas together. A run too big for an
        // empty atlas draws the glyphs that fit.
        out.resize(start);
        ClearAtlas();
        LayoutOnce(text, size, scale, bold, x, y, out, false, advance);
    }
    return advance;
}

bool StbFont::LayoutOnce(std::string_view text, int size, float scale, bool bold, float x, float y,
                         std::vector<GlyphQuad>& out, bool mayFail, float& advance) {
    const Face& face = FaceFor(bold);
    const int ascent = face.Ascent(size);
    int pen = 0;
    bool complete = true;
    ForEachCodePoint(text, [&](char32_t c) {
        if (!complete) {
            return;
        }
        const Glyph* glyph = Rasterised(c, size, bold);
        if (!glyph) {
            if (mayFail) {
                complete = false;
                return;
            }
            pen += face.Advance(face.GlyphIndex(c), size);
            return;
        }
        if (glyph->width > 0) {
            const int left = pen + glyph->left;
            const int top = ascent + glyph->top;
            out.push_back({x + static_cast<float>(left) * scale, y + static_cast<float>(top) * scale,
                           x + static_cast<float>(left + glyph->width) * scale,
                           y + static_cast<float>(top + glyph->height) * scale, static_cast<float>(glyph->x),
                           static_cast<float>(glyph->y), static_cast<float>(glyph->x + glyph->width),
                           static_cast<float>(glyph->y + glyph->height)});
        }
        pen += glyph->advance;
    });
    advance = static_cast<float>(pen) * scale;
    return complete;
}

const StbFont::Glyph* StbFont::Rasterised(char32_t codePoint, int size, bool bold) {
    bold = bold && boldFace;
    const std::uint64_t key =
        std::uint64_t{codePoint} | (static_cast<std::uint64_t>(size) << 32) | (std::uint64_t{bold} << 63);
    if (auto it = glyphs.find(key); it != glyphs.end()) {
        return &it->second;
    }
    const Face& face = FaceFor(bold);
    const int index = face.GlyphIndex(codePoint);
    const float scale = face.Scale(size);
    Glyph glyph;
    glyph.advance = face.Advance(index, size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face.info, index, scale, scale, &x0, &y0, &x1, &y1);
    // A glyph bigger than the whole atlas (a size far beyond any in the game) draws as a blank.
    const bool fits = x1 - x0 + 2 * Gap <= AtlasTexels && y1 - y0 + 2 * Gap <= AtlasTexels;
    if (x1 > x0 && y1 > y0 && fits) {
        if (!Place(x1 - x0, y1 - y0, glyph.x, glyph.y)) {
            return nullptr;
        }
        glyph.width = x1 - x0;
        glyph.height = y1 - y0;
        glyph.left = x0;
        glyph.top = y0;
        stbtt_MakeGlyphBitmap(&face.info,
                              atlas.data() + static_cast<std::size_t>(glyph.y) * AtlasTexels + glyph.x,
                              glyph.width, glyph.height, AtlasTexels, scale, scale, index);
        ++version;
    }
    return &glyphs.emplace(key, glyph).first->second;
}

// Shelves: rows as high as the glyph that opened them, filled left to right. A glyph goes on the
// lowest shelf it fits without wasting much height, so each size keeps to its own shelves.
bool StbFont::Place(int width, int height, int& x, int& y) {
    Shelf* best = nullptr;
    Shelf* loose = nullptr;
    for (Shelf& shelf : shelves) {
        if (shelf.height < height || shelf.x + width + Gap > AtlasTexels) {
            continue;
        }
        if (shelf.height * 4 <= height * 5 + 8) {
            if (!best || shelf.height < best->height) {
                best = &shelf;
            }
        } else if (!loose || shelf.height < loose->height) {
            loose = &shelf;
        }
    }
    if (!best && shelvesBottom + height + Gap <= AtlasTexels) {
        shelves.push_back({shelvesBottom, height, Gap});
        shelvesBottom += height + Gap;
        best = &shelves.back();
    }
    if (!best) {
        best = loose;
    }
    if (!best) {
        return false;
    }
    x = best->x;
    y = best->y;
    best->x += width + Gap;
    return true;
}

void StbFont::ClearAtlas() {
    std::fill(atlas.begin(), atlas.end(), std::uint8_t{0});
    shelves.clear();
    shelvesBottom = Gap;
    glyphs.clear();
    ++clears;
    ++version;
}

} // namespace render
