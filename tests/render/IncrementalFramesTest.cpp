// Frames drawn from what earlier frames kept (the world's projected triangles, the picture outside
// the rectangles that changed) against frames made from nothing, through real play: a triangle kept
// that should have moved, or a rectangle left undrawn, shows as a difference.

#include "engine/scene/Scene.h"
#include "engine/system/FrameRunner.h"
#include "render/ChangedAreas.h"
#include "render/FrameRenderer.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"
#include "support/TestScene.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::test::TestScene;

constexpr int Width = 1280;
constexpr int Height = 720;

// The first pixel where two RGBA pictures differ, and how many do.
std::string Difference(const std::vector<std::uint8_t>& kept, const std::vector<std::uint8_t>& fresh) {
    std::size_t count = 0;
    std::size_t first = kept.size();
    for (std::size_t i = 0; i < kept.size(); i += 4) {
        if (kept[i] != fresh[i] || kept[i + 1] != fresh[i + 1] || kept[i + 2] != fresh[i + 2] ||
            kept[i + 3] != fresh[i + 3]) {
            first = std::min(first, i / 4);
            ++count;
        }
    }
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first % Width) + "," +
           std::to_string(first / Width);
}

TEST(IncrementalFrames, EveryFrameOfPlayMatchesOneDrawnFromNothing) {
    TestScene driver{zoo::test::ForScripts()};
    zoo::ScriptRunner script(driver.Session(), nullptr);
    render::ApproximateTextMeasurer measurer;
    render::FrameRenderer kept(measurer);
    render::StbFont font = render::StbFont::InContent(driver.Session().Options().contentFolder);
    render::OffscreenRenderer keptPicture(Width, Height, font);
    script.RunLine("seed 1");
    script.RunLine("clock 2026-12-20T10:00:00Z");
    script.RunLine("frames 1");
    const engine::Scene& scene = driver.Session().Scene().Scene();

    // The intro's guide, a box opened and its animal's flight home, the enclosure entered and left,
    // then the neighbouring island dragged in: the camera, the animals, popups and the HUD move.
    const std::vector<std::pair<std::string, int>> play = {
        {"frames 1", 40},   {"tap next", 40},  {"tap next", 60},         {"tap box", 60},
        {"tap claim", 120}, {"tap leave", 80}, {"drag world 300 0", 40},
    };
    int frame = 0;
    for (const auto& [line, frames] : play) {
        script.RunLine(line);
        for (int i = 0; i < frames; ++i, ++frame) {
            script.RunLine("frames 1");
            render::FramePlan fromKept;
            render::FramePlan fromNothing;
            kept.Build(scene, Width, Height, fromKept);
            render::FrameRenderer(measurer).Build(scene, Width, Height, fromNothing);
            ASSERT_TRUE(fromKept == fromNothing)
                << "the draw lists differ at frame " << frame << " after " << line;
            if (frame % 2 == 0) {
                const std::vector<std::uint8_t>& picture = keptPicture.Draw(scene);
                if (frame % 16 == 0) {
                    render::OffscreenRenderer fresh(Width, Height, font);
                    const std::string difference = Difference(picture, fresh.Draw(scene));
                    ASSERT_EQ(difference, "") << "at frame " << frame << " after " << line;
                }
            }
        }
    }
}

} // namespace
