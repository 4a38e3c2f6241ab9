// The game's font: the widths and line heights the layouts were made with, cap height and descender
// where the glyphs reach, quads that draw what was measured, an atlas that holds the ink the quads
// point at and survives filling up, and clear errors for fonts it cannot use.

#include "render/StbFont.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using render::GlyphQuad;
using render::StbFont;

const std::filesystem::path Content = std::filesystem::path(ZOO_SOURCE_DIR) / "content";

class StbFontTest : public ::testing::Test {
protected:
    void SetUp() override { font = std::make_unique<StbFont>(regular, bold); }

    // The ink of the atlas inside a rectangle of texels.
    long Ink(int u0, int v0, int u1, int v1) const {
        // Sums the values of a half-open rectangle, u1 and v1 left out, so pictures that share a
        // border are not counted twice. The atlas is stored row by row, one value per texel.
        long sum = 0;
        for (int v = v0; v < v1; ++v) {
            for (int u = u0; u < u1; ++u) {
                sum += font->AtlasPixels()[static_cast<std::size_t>(v) * font->AtlasSize() + u];
            }
        }
        return sum;
    }
    // Every quad's picture has ink, and the atlas has none outside the quads' pictures.
    void ExpectInkOnlyUnder(const std::vector<GlyphQuad>& quads, const std::string& what) const {
        // Adds up the ink under each distinct picture and compares it with the ink of the whole
        // atlas. A smaller sum means stray ink outside the pictures, a larger one that two
        // pictures overlap. The quads passed in must therefore cover everything the atlas holds,
        // not just the latest run.
        long under = 0;
        std::set<std::pair<float, float>> counted; // a repeated letter shares its picture
        for (const GlyphQuad& q : quads) {
            const long ink = Ink(int(q.u0), int(q.v0), int(q.u1), int(q.v1));
            EXPECT_GT(ink, 0) << what << ": a quad points at empty texels";
            if (counted.emplace(q.u0, q.v0).second) {
                under += ink;
            }
        }
        const int n = font->AtlasSize();
        EXPECT_EQ(under, Ink(0, 0, n, n)) << what << ": ink in the atlas where no quad points";
    }

    std::filesystem::path regular = Content / "fonts" / "DejaVuSans.ttf";
    std::filesystem::path bold = Content / "fonts" / "DejaVuSans-Bold.ttf";
    std::unique_ptr<StbFont> font;
};

// Hinted measures of the game's faces, which every layout and the layout report's figures were made
// with: a drift here moves and wraps labels.
TEST_F(StbFontTest, MeasuresAsTheLayoutsWereMadeWith) {
    struct Line {
        float size;
        float lineHeight;
    };
    for (const Line& line : {Line{10, 12}, Line{14, 17}, Line{24, 28}, Line{48, 56}}) {
        EXPECT_NEAR(font->LineHeight(line.size), line.lineHeight, 1.0f) << "size " << line.size;
        EXPECT_NEAR(font->RunHeight(line.size), line.lineHeight, 1.0f) << "size " << line.size;
    }
    EXPECT_NEAR(font->LineHeight(17.6f), 21.0f * 17.6f / 18.0f, 1.0f) << "a size between whole pixels";
    struct Run {
        const char* text;
        float size;
        float regular;
        float bold;
    };
    const Run runs[] = {
        {"Hello, world", 10, 59, 66},
        {"Tokens: 1,250", 14, 101, 113},
        {"AVAWAY To", 24, 141, 159},
        {"Zoo Isles", 48, 213, 243},
        {"Fütterung für 3 Tiere", 32, 333, 383},
        {"Zoo Isles", 17.6f, 79 * 17.6f / 18, 90 * 17.6f / 18},
    };
    for (const Run& run : runs) {
        for (bool heavy : {false, true}) {
            const float expected = heavy ? run.bold : run.regular;
            EXPECT_NEAR(font->Width(run.text, run.size, heavy), expected, expected * 0.03f)
                << "\"" << run.text << "\" at " << run.size << (heavy ? " bold" : "");
        }
    }
}

// The heights the layout report measures text by are where the glyphs' pictures reach: "H" up to the
// cap height, "p" down to about the descender, from the baseline that Layout draws on.
TEST_F(StbFontTest, CapHeightAndDescenderAreWhereTheGlyphsReach) {
    for (float size : {9.0f, 14.0f, 24.0f, 41.5f}) {
        std::vector<GlyphQuad> capital, descending;
        font->Layout("H", size, false, 0, 0, capital);
        font->Layout("p", size, false, 0, 0, descending);
        ASSERT_EQ(capital.size(), 1u);
        ASSERT_EQ(descending.size(), 1u);
        const float baseline = font->Ascent(size);
        EXPECT_NEAR(baseline - capital[0].y0, font->CapHeight(size), 1.0f) << "size " << size;
        const float descent = descending[0].y1 - baseline;
        EXPECT_LE(descent, font->Descender(size) + 1.0f) << "size " << size;
        EXPECT_GE(descent, font->Descender(size) * 0.8f - 1.0f) << "size " << size;
    }
}

TEST_F(StbFontTest, QuadsDrawTheMeasuredRunWithInkWhereTheyPoint) {
    struct Case {
        const char* text;
        float size;
        bool bold;
    };
    // The cases bring in descenders, a size that is not whole, the bold face and a repeated letter
    // whose picture is shared.
    const Case cases[] = {{"Zoo Isles!", 24, false}, {"Gjpqy, Bold", 13.4f, true}, {"W i W", 40, false}};
    std::vector<GlyphQuad> all;
    for (const Case& c : cases) {
        const std::string what = std::string("\"") + c.text + "\" at " + std::to_string(c.size);
        // A start between pixels shows whether the offset reaches the quads without changing the
        // advance, which must equal Width exactly.
        const float x = 31.5f;
        const float y = 7.25f;
        std::vector<GlyphQuad> quads;
        const float advance = font->Layout(c.text, c.size, c.bold, x, y, quads);
        EXPECT_EQ(advance, font->Width(c.text, c.size, c.bold)) << what;
        ASSERT_FALSE(quads.empty()) << what;
        float right = x;
        for (const GlyphQuad& q : quads) {
            // A glyph may reach slightly past its advance box, so one pixel is allowed at either
            // side, but none above or below the run.
            EXPECT_GE(q.x0, x - 1) << what;
            EXPECT_LE(q.x1, x + advance + 1) << what;
            EXPECT_GE(q.y0, y) << what;
            EXPECT_LE(q.y1, y + font->RunHeight(c.size)) << what;
            // The picture is drawn at the size it was rasterised at, scaled to the asked size.
            EXPECT_NEAR(q.x1 - q.x0, (q.u1 - q.u0) * c.size / std::round(c.size), 1e-3f) << what;
            // At 13.4 the glyph is rasterised at 13, so a picture 13 texels high is drawn 13.4
            // pixels high.
            EXPECT_NEAR(q.y1 - q.y0, (q.v1 - q.v0) * c.size / std::round(c.size), 1e-3f) << what;
            right = std::max(right, q.x1);
        }
        // The last glyph ends near the measured end, short of it only by its side bearing.
        EXPECT_GT(right, x + advance - c.size * 0.2f) << what;
        // All three runs share one atlas, so their quads are gathered for a single ink check.
        // Checked alone, a later run would find the earlier runs' ink outside its own quads.
        all.insert(all.end(), quads.begin(), quads.end());
    }
    ExpectInkOnlyUnder(all, "three runs");

    // Drawn glyphs are kept: the same run again changes no texel and points at the same pictures.
    const std::uint64_t version = font->AtlasVersion();
    std::vector<GlyphQuad> again;
    font->Layout(cases[0].text, cases[0].size, cases[0].bold, 31.5f, 7.25f, again);
    EXPECT_EQ(font->AtlasVersion(), version);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].u0, all[0].u0);
    EXPECT_EQ(again[0].v0, all[0].v0);
}

TEST_F(StbFontTest, AFullAtlasStartsOverKeepingTheCurrentRun) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::vector<GlyphQuad> quads;
    // Every size needs 52 new pictures, so the atlas fills step by step until a run forces it to
    // start over. The limit of 140 keeps the loop from going on for ever if that never happens.
    for (int size = 90; font->AtlasClears() == 0; ++size) {
        ASSERT_LT(size, 140) << "the atlas never filled up";
        const std::uint64_t version = font->AtlasVersion();
        // Only the quads of the last run may remain, since those of earlier sizes point at
        // pictures the clear has wiped.
        quads.clear();
        font->Layout(letters, static_cast<float>(size), false, 0, 0, quads);
        EXPECT_NE(font->AtlasVersion(), version);
    }
    // The clear comes in the middle of a run, so letters placed before it must be drawn again. All
    // 52 need a quad, and the ink check shows that each still has its picture.
    EXPECT_EQ(quads.size(), letters.size());
    ExpectInkOnlyUnder(quads, "the run that filled the atlas");

    // A run bigger than a whole atlas draws what fits, each quad still over its own picture.
    quads.clear();
    font->Layout(letters, 300, true, 0, 0, quads);
    EXPECT_GT(quads.size(), 0u);
    // Here starting over cannot help, because the run does not fit even an empty atlas. Some
    // letters go without a quad, and none may point at a picture that was overwritten.
    EXPECT_LT(quads.size(), letters.size());
    ExpectInkOnlyUnder(quads, "a run bigger than the atlas");
}

TEST_F(StbFontTest, MalformedUtf8DrawsAsReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string bad;
        std::string drawnAs;
    };
    // Each bad byte counts for itself: the cut sequence E2 82 gives two replacements, the overlong
    // C0 AF two, the surrogate ED A0 80 three and a lone continuation byte one. The first literal
    // is split because b is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"cut \xE2\x82", "cut " + replacement + replacement},
        {"\xC0\xAF overlong", replacement + replacement + " overlong"},
        {"\xED\xA0\x80", replacement + replacement + replacement},
        {"\x80", replacement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font->Width(c.bad, 20, false), font->Width(c.drawnAs, 20, false)) << c.drawnAs;
        std::vector<GlyphQuad> bad;
        std::vector<GlyphQuad> good;
        font->Layout(c.bad, 20, false, 0, 0, bad);
        font->Layout(c.drawnAs, 20, false, 0, 0, good);
        ASSERT_EQ(bad.size(), good.size()) << c.drawnAs;
        for (std::size_t i = 0; i < bad.size(); ++i) {
            // Equal positions show that the advances match, and equal texture coordinates that
            // both runs use the same stored picture.
            EXPECT_EQ(bad[i].x0, good[i].x0) << c.drawnAs;
            EXPECT_EQ(bad[i].u0, good[i].u0) << c.drawnAs;
        }
    }
}

TEST_F(StbFontTest, AFileThatIsNoFontIsNamed) {
    zoo::test::TempFolder folder("zoo-stbfont");
    std::ifstream source(regular, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return folder / name;
    };
    struct Case {
        std::filesystem::path regular;
        std::filesystem::path bold;
        std::filesystem::path named;
    };
    const std::filesystem::path missing = folder / "missing.ttf";
    const std::filesystem::path text = write("notes.ttf", "not a font, just some words in a file\n");
    const std::filesystem::path cut = write("cut.ttf", bytes.substr(0, 4000));
    const std::filesystem::path empty = write("empty.ttf", "");
    const Case cases[] = {
        {missing, bold, missing}, {regular, missing, missing}, {text, bold, text},
        {cut, bold, cut},         {empty, bold, empty},
    };
    for (const Case& c : cases) {
        try {
            StbFont broken(c.regular, c.bold);
            ADD_FAILURE() << c.named << " was taken for a font";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named.string()), std::string::npos) << e.what();
        }
    }
    // A content folder without its fonts names the face it lacks.
    try {
        StbFont::InContent(folder.path);
        ADD_FAILURE() << "a content folder without fonts was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("fonts/DejaVuSans.ttf"), std::string::npos) << e.what();
    }
}

} // namespace
