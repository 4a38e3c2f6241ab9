// What the PNG writer stores, read back with an independent decoder.

#include "render/PngWriter.h"

#include "engine/base/AtomicFile.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

using testing::HasSubstr;

// The pixels are held as four bytes each whatever the file stores, while channels tells how many
// the file itself has. A PNG written without alpha would still fill rgba, and only channels would
// show it.
struct Decoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> rgba;
};

// Fails the test when the bytes are not a PNG the decoder can read.
Decoded Decode(const std::vector<std::uint8_t>& png) {
    Decoded out;
    // The decoder allocates the pixels with its own allocator, so stbi_image_free must release
    // them, also on an early return. The final 4 asks for RGBA output.
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &out.width, &out.height,
                              &out.channels, 4),
        &stbi_image_free);
    if (!pixels) {
        ADD_FAILURE() << "not a readable PNG: " << stbi_failure_reason();
        // A failure is recorded but does not stop the caller, which goes on with an empty rgba.
        return out;
    }
    // The cast comes first so that the whole product is computed as size_t and not as int.
    out.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(out.width) * out.height * 4);
    return out;
}

// The text is only a container for raw bytes here: each char is converted to a value from 0 to
// 255, and zero bytes are kept like any other.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string text = engine::ReadWholeFile(path);
    return {text.begin(), text.end()};
}

// Every channel varies on its own, the alpha included, so that swapped or dropped channels, a row
// off by one or a filter mix-up all show.
std::vector<std::uint8_t> Pattern(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts keep the low eight bits, so values wrap around: x = 7, y = 0 gives 259,
            // stored as 3.
            rgba.push_back(static_cast<std::uint8_t>(x * 37 + y));
            rgba.push_back(static_cast<std::uint8_t>(y * 53 + x * 3));
            rgba.push_back(static_cast<std::uint8_t>((x ^ y) * 11));
            // Opaque along the first row and the first column, and less so further in: x = 2, y =
            // 3 gives 249. At x = 299, y = 1 the result is -44, which wraps to 212.
            rgba.push_back(static_cast<std::uint8_t>(255 - x * y));
        }
    }
    return rgba;
}

TEST(PngWriter, DecodesToTheSamePixels) {
    // From a single pixel to a tall and a wide picture, with width and height different in the
    // last three, so that mixing up the two would show.
    const struct { int width, height; } sizes[] = {{1, 1}, {7, 5}, {3, 64}, {300, 2}};
    for (const auto size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const auto pixels = Pattern(size.width, size.height);
        const Decoded decoded = Decode(render::EncodePng(size.width, size.height, pixels));
        EXPECT_EQ(decoded.width, size.width);
        EXPECT_EQ(decoded.height, size.height);
        EXPECT_EQ(decoded.channels, 4) << "stored with its alpha";
        EXPECT_EQ(decoded.rgba, pixels);
    }
}

TEST(PngWriter, RefusesPixelsThatDoNotFitTheSize) {
    // The byte counts are chosen so that one reason is left in each case. For 0 x 4, zero bytes
    // would be the right amount, so only the size is wrong. A 2 x 2 picture needs 16 bytes, and 15
    // and 17 miss it on either side. For 100000 x 100000 the pixels would take 40,000,000,000
    // bytes, and the message shows that this limit is checked before the amount is compared.
    const struct {
        int width, height;
        std::size_t bytes;
        std::string message;
    } cases[] = {
        {0, 4, 0, "a PNG needs a positive size, not 0 x 4"},
        {4, -1, 0, "a PNG needs a positive size, not 4 x -1"},
        {2, 2, 15, "pixel data of 15 bytes does not match a 2 x 2 RGBA picture"},
        {2, 2, 17, "pixel data of 17 bytes does not match a 2 x 2 RGBA picture"},
        {100000, 100000, 16, "a PNG of 100000 x 100000 pixels is too large to encode"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> pixels(c.bytes, 0);
        try {
            render::EncodePng(c.width, c.height, pixels);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(PngWriter, AFileThatCannotBeWrittenIsNamed) {
    // The test relies on this folder not existing, so nothing may create it.
    const auto missing = std::filesystem::temp_directory_path() / "zoo-png-no-such-folder" / "shot.png";
    try {
        render::WritePng(missing, 2, 1, Pattern(2, 1));
        ADD_FAILURE() << "no error writing into a missing folder";
    } catch (const engine::FileWriteError& error) {
        EXPECT_THAT(error.what(), HasSubstr(missing.string()));
    }
}

// F12 names its files by the local time, readable at a glance, and never overwrites one.
TEST(Screenshot, IsNamedByTheLocalTimeAndKeepsEarlierShots) {
    const char* zone = std::getenv("TZ");
    // Copied before TZ is changed, because setenv may invalidate the text getenv pointed to.
    // Afterwards zone serves only to tell whether the variable was set at all.
    const std::string savedZone = zone ? zone : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    zoo::test::TempFolder folder("zoo-screenshots");
    const std::time_t when = 1797760800; // 2026-12-20 10:00:00 UTC, 11:00 in Berlin
    const auto first = render::ScreenshotPath(folder.Path(), when);
    EXPECT_EQ(first, folder / "screenshot-2026-12-20-11-00-00.png");
    // Asking for a path reserves nothing. The file has to exist before the same second yields a
    // name ending in -2.
    render::WritePng(first, 2, 1, Pattern(2, 1));
    EXPECT_EQ(render::ScreenshotPath(folder.Path(), when), folder / "screenshot-2026-12-20-11-00-00-2.png");
    // An unset TZ is not the same as an empty one, so it is removed again instead of being set to
    // an empty text.
    if (zone) {
        ::setenv("TZ", savedZone.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// A screenshot is the player's to share: the mode any new file gets, not the save's private one.
TEST(Screenshot, HasTheOrdinaryModeOfANewFile) {
    zoo::test::TempFolder folder("zoo-screenshot-mode");
    // A new file starts from 0666 and loses the bits of the mask: 022 leaves 0644, 027 leaves 0640
    // and 077 leaves 0600.
    for (const auto& [umask, mode] : {std::pair{022, 0644}, std::pair{027, 0640}, std::pair{077, 0600}}) {
        SCOPED_TRACE(umask);
        // The mask belongs to the whole process, so the earlier one is put back right after the
        // write and before any assertion can leave the test.
        const mode_t saved = ::umask(static_cast<mode_t>(umask));
        // The same time is used in each round, so the files of earlier rounds push the name on and
        // each write creates a new file under its own mask.
        const auto path = render::ScreenshotPath(folder.Path(), 0);
        render::WritePng(path, 2, 1, Pattern(2, 1));
        ::umask(saved);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Drops the file type bits that st_mode also carries and compares the permissions alone.
        EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(mode));
    }
}

// The screenshot of a game in play: the picture comes back exactly, in a fraction of its raw size
// (flat-coloured faces and panels pack well; raw 1280 x 720 RGBA is 3.6 MB).
TEST(Screenshot, IsACompressedPngOfThePictureOnScreen) {
    zoo::test::TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("onboarding.script"));
    render::StbFont font = render::StbFont::InContent(driver.Session().Options().contentFolder);
    render::OffscreenRenderer renderer(1280, 720, font);
    const auto path = driver.DataFolder() / "screenshot.png";
    renderer.WritePng(driver.Session().Scene().Scene(), path);
    // No frame runs between the write and this draw, so both must give the same picture.
    const std::vector<std::uint8_t> onScreen = renderer.Draw(driver.Session().Scene().Scene());

    const auto png = ReadBytes(path);
    const Decoded decoded = Decode(png);
    ASSERT_EQ(decoded.width, 1280);
    ASSERT_EQ(decoded.height, 720);
    // Compared inside EXPECT_TRUE so that a failure prints one sentence and not millions of bytes.
    EXPECT_TRUE(decoded.rgba == onScreen) << "the decoded picture differs from the one drawn";
    // The raw picture has 1280 x 720 x 4 = 3,686,400 bytes, so the file must stay below 460,800.
    EXPECT_LT(png.size(), onScreen.size() / 8) << "a screenshot of " << png.size() << " bytes";
}

} // namespace
