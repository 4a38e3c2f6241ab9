// Where a picture changed: the rectangles redrawn must hold every change, never overlap (a pixel
// blended twice would come out darker) and stay few; a clip among the changes redraws everything.

#include "render/ChangedAreas.h"

#include "render/UiPass.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using render::ChangedAreas;
using render::PixelBox;

const PixelBox Screen{0, 0, 1280, 720};

bool Holds(const std::vector<PixelBox>& rectangles, const PixelBox& box) {
    // Every pixel of the box within the screen lies in some rectangle.
    const PixelBox inside = box.Within(Screen);
    for (int y = inside.top; y < inside.bottom; ++y) {
        for (int x = inside.left; x < inside.right; ++x) {
            const PixelBox pixel{x, y, x + 1, y + 1};
            if (std::none_of(rectangles.begin(), rectangles.end(),
                             [&](const PixelBox& r) { return r.Overlaps(pixel); })) {
                return false;
            }
        }
    }
    return true;
}

TEST(ChangedAreas, RectanglesHoldEveryBoxWithoutOverlapping) {
    const std::vector<std::vector<PixelBox>> cases = {
        {{10, 10, 20, 20}},
        {{-50, -50, 5, 5}, {1270, 700, 1400, 900}},
        {{100, 100, 140, 130}, {120, 110, 200, 220}, {600, 50, 610, 60}},
        // Many small changes scattered over the screen, as a zoo of walking animals makes.
        [] {
            std::vector<PixelBox> many;
            for (int i = 0; i < 40; ++i) {
                const int x = (i * 197) % 1200, y = (i * 89) % 650;
                many.push_back({x, y, x + 30 + i, y + 25});
            }
            return many;
        }(),
    };
    for (const auto& boxes : cases) {
        ChangedAreas changes;
        for (const PixelBox& box : boxes) {
            changes.Add(box);
        }
        const std::vector<PixelBox> rectangles = changes.Rectangles(Screen);
        EXPECT_LE(rectangles.size(), 12u);
        for (const PixelBox& box : boxes) {
            EXPECT_TRUE(Holds(rectangles, box)) << box.left << "," << box.top;
        }
        for (std::size_t i = 0; i < rectangles.size(); ++i) {
            EXPECT_EQ(rectangles[i].Within(Screen), rectangles[i]);
            for (std::size_t j = i + 1; j < rectangles.size(); ++j) {
                EXPECT_FALSE(rectangles[i].Overlaps(rectangles[j]));
            }
        }
    }
}

TEST(ChangedAreas, ListChangesAreWhatMovedOrAClipThatRedrawsEverything) {
    const render::ApproximateTextMeasurer measurer;
    const engine::Color red{1, 0, 0, 1};
    auto list = [&](float triangleX, bool clipped) {
        render::DrawList l;
        l.Triangle({10, 10, red}, {30, 10, red}, {10, 30, red});
        l.Triangle({triangleX, 400, red}, {triangleX + 20, 400, red}, {triangleX, 420, red});
        if (clipped) {
            l.PushClip({0, 0, 100, 100});
        }
        l.Text("Zebra", 600, 300, 20, red, false);
        return l;
    };

    ChangedAreas moved;
    render::AddListChanges(list(500, false), list(540, false), measurer, Screen, moved);
    ASSERT_FALSE(moved.Everything());
    const std::vector<PixelBox> rectangles = moved.Rectangles(Screen);
    EXPECT_TRUE(Holds(rectangles, {500, 400, 520, 420}));
    EXPECT_TRUE(Holds(rectangles, {540, 400, 560, 420}));
    EXPECT_FALSE(Holds(rectangles, {10, 10, 30, 30})) << "the still triangle is not redrawn";

    ChangedAreas same;
    render::AddListChanges(list(500, true), list(500, true), measurer, Screen, same);
    EXPECT_TRUE(same.Nothing());

    ChangedAreas clip;
    render::AddListChanges(list(500, false), list(500, true), measurer, Screen, clip);
    EXPECT_TRUE(clip.Everything());
}

TEST(ChangedAreas, ARectangleRedrawsWhatReachesItUnderTheClipsOfTheList) {
    const render::ApproximateTextMeasurer measurer;
    const engine::Color green{0, 1, 0, 1};
    render::DrawList list;
    list.Clear(engine::Color::Black());
    list.Triangle({-10, -10, green}, {40, -10, green}, {-10, 40, green});
    list.Triangle({900, 500, green}, {950, 500, green}, {900, 550, green});
    // Clipped to where no rectangle is: drawn nowhere.
    list.PushClip({600, 600, 10, 10});
    list.Triangle({-10, -10, green}, {40, -10, green}, {-10, 40, green});
    list.PopClip();

    std::vector<render::DrawList> parts;
    render::DrawList out;
    render::ListWithin(list, {{0, 0, 50, 50}}, measurer, Screen, parts, out);
    // The clear as a fill of the rectangle, and the first triangle: the far one and the clipped one
    // reach no pixel of it.
    EXPECT_EQ(out.TriangleCount(), 3u);
    ASSERT_FALSE(out.Commands().empty());
    EXPECT_EQ(out.Commands().front().kind, render::DrawCommand::Kind::Clip);
    EXPECT_EQ(out.Commands().back().kind, render::DrawCommand::Kind::NoClip);
}

} // namespace
