/*
 * Compares two draw lists to find where their pictures may differ, and cuts a list down to the
 * commands needed to redraw just those places. AddListChanges turns differing commands into pixel
 * boxes collected in a ChangedAreas, and Rectangles rounds these to tiles and merges them into a
 * short set. KeepWhole then grows that set around text and textured quads, and ListWithin replays
 * the list once per rectangle under a clip. Rectangles and KeepWhole both finish by joining
 * overlaps, because ListWithin relies on disjoint rectangles. Boxes are half-open and err on the
 * large side: one too large costs time, one too small leaves stale pixels.
 */
#include "render/ChangedAreas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

namespace {

// Filling truncates corners towards zero and edges may blend into the pixel beyond.
constexpr int PixelMargin = 2;
// Redrawn rectangles are joined on a grid of this many pixels.
constexpr int TileSize = 16;
// Each rectangle costs a look at every command of the picture.
constexpr std::size_t MostRectangles = 12;

int Floor(float v) {
    // Converting a float outside int's range is undefined, so the value is limited first. The
    // limit of a million also leaves room for callers to add margins without overflow.
    const float clamped = std::clamp(v, -1e6f, 1e6f);
    return static_cast<int>(std::floor(clamped));
}

int Ceil(float v) {
    const float clamped = std::clamp(v, -1e6f, 1e6f);
    return static_cast<int>(std::ceil(clamped));
}

// The pixels a clip lets through, as the back ends turn it into whole pixels.
PixelBox ClipBox(const ClipRect& clip) {
    // The corner truncates while the size rounds up: x 10.7 with width 5.2 gives left 10 and right
    // 10 + 6 = 16.
    const int left = static_cast<int>(std::clamp(clip.x, -1e6f, 1e6f));
    const int top = static_cast<int>(std::clamp(clip.y, -1e6f, 1e6f));
    return {left, top, left + Ceil(clip.width), top + Ceil(clip.height)};
}

// Kinds whose effect is not confined to a box of their own: a clear covers the whole screen, and a
// clip governs the commands after it.
bool IsState(DrawCommand::Kind kind) {
    return kind == DrawCommand::Kind::Clear || kind == DrawCommand::Kind::Clip ||
           kind == DrawCommand::Kind::NoClip;
}

// Adds the triangles that differ between two runs of the same place in both lists.
void AddTriangleChanges(const std::vector<Vertex>& shown, const std::vector<Vertex>& next,
                        ChangedAreas& changes) {
    const std::size_t a = shown.size() / 3;
    const std::size_t b = next.size() / 3;
    // Compares triangle i of the shown run with triangle j of the next one, vertex by vertex and
    // in order, so the same corners listed in another order count as a change.
    auto same = [&](std::size_t i, std::size_t j) {
        return std::equal(shown.begin() + static_cast<std::ptrdiff_t>(i * 3),
                          shown.begin() + static_cast<std::ptrdiff_t>(i * 3 + 3),
                          next.begin() + static_cast<std::ptrdiff_t>(j * 3));
    };
    // With equal counts, triangles are paired by index, so one moving shape adds just its own
    // boxes. Both its old and new places are added: the old one has to show again what lay behind
    // it.
    if (a == b) {
        for (std::size_t i = 0; i < a; ++i) {
            if (!same(i, i)) {
                changes.Add(BoundsOf(shown.data() + i * 3, 3));
                changes.Add(BoundsOf(next.data() + i * 3, 3));
            }
        }
        return;
    }
    // With different counts, the common start and end are skipped. Shown A B C D against next A X
    // B C D gives start 1 and end 3, leaving nothing of the first and X of the second.
    std::size_t start = 0;
    while (start < a && start < b && same(start, start)) {
        ++start;
    }
    std::size_t end = 0;
    // The end may take just what the start left over, or a triangle would be counted twice: for A
    // A against A A A, start is 2 and end stays 0, so one triangle remains.
    while (end < a - start && end < b - start && same(a - 1 - end, b - 1 - end)) {
        ++end;
    }
    // One box spans the whole differing run. A run of zero triangles gives an empty box, which Add
    // drops.
    changes.Add(BoundsOf(shown.data() + start * 3, (a - start - end) * 3));
    changes.Add(BoundsOf(next.data() + start * 3, (b - start - end) * 3));
}

// Joined rectangles may overlap others: a pixel drawn twice would blend twice.
void JoinOverlapping(std::vector<PixelBox>& rectangles) {
    // The search restarts after a join, since erasing shifts the indices and the larger rectangle
    // may now overlap one already passed. It ends because a join leaves one rectangle fewer.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rectangles.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rectangles.size() && !joined; ++j) {
                if (rectangles[i].Overlaps(rectangles[j])) {
                    rectangles[i] = rectangles[i].Joined(rectangles[j]);
                    rectangles.erase(rectangles.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
}

} // namespace

PixelBox PixelBox::Joined(const PixelBox& other) const {
    // An empty box must not take part in the minimum and maximum: the default box at 0,0 would
    // stretch the result to the origin. This lets a union be built up starting from a default box.
    if (Empty()) {
        return other;
    }
    if (other.Empty()) {
        return *this;
    }
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

PixelBox PixelBox::Within(const PixelBox& other) const {
    PixelBox box{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom)};
    // Boxes that miss each other would give crossed edges, so any empty result is normalised to
    // the default box.
    return box.Empty() ? PixelBox{} : box;
}

PixelBox BoundsOf(const Vertex* vertices, std::size_t count) {
    if (count == 0) {
        return {};
    }
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (std::size_t i = 0; i < count; ++i) {
        minX = std::min(minX, vertices[i].x);
        maxX = std::max(maxX, vertices[i].x);
        minY = std::min(minY, vertices[i].y);
        maxY = std::max(maxY, vertices[i].y);
    }
    // Corners round outwards before the margin is added: x from 10.2 to 19.5 gives left 10 - 2 = 8
    // and right 20 + 2 = 22.
    return {Floor(minX) - PixelMargin, Floor(minY) - PixelMargin, Ceil(maxX) + PixelMargin,
            Ceil(maxY) + PixelMargin};
}

PixelBox BoundsOf(const DrawCommand& command, const TextMeasurer& measurer, const PixelBox& screen) {
    switch (command.kind) {
    case DrawCommand::Kind::Triangles:
    case DrawCommand::Kind::Texture:
        return BoundsOf(command.vertices.data(), command.vertices.size());
    case DrawCommand::Kind::Text: {
        // The font's pictures of a run may reach past its advance and line: a size's room all round.
        const float width = measurer.Width(command.text, command.size, command.bold);
        const float height = measurer.LineHeight(command.size);
        // For size 20 the room is 22, so a run at x 100 with width 50 spans 78 to 172.
        const float room = command.size + PixelMargin;
        return {Floor(command.x - room), Floor(command.y - room), Ceil(command.x + width + room),
                Ceil(command.y + height + room)};
    }
    case DrawCommand::Kind::Clear:
        return screen;
    case DrawCommand::Kind::Clip:
    case DrawCommand::Kind::NoClip:
        // A clip draws no pixels itself; AddListChanges handles its effect on later commands
        // separately, through IsState.
        return {};
    }
    return screen;
}

void ChangedAreas::Add(const PixelBox& box) {
    // Dropping empty boxes keeps Nothing() true when the changes found have no area.
    if (!box.Empty()) {
        boxes.push_back(box);
    }
}

void ChangedAreas::Add(const ChangedAreas& other) {
    everything = everything || other.everything;
    boxes.insert(boxes.end(), other.boxes.begin(), other.boxes.end());
}

void ChangedAreas::Reset() {
    boxes.clear();
    everything = false;
}

std::vector<PixelBox> ChangedAreas::Rectangles(const PixelBox& screen) const {
    if (everything) {
        return {screen};
    }
    // Mark the tiles the boxes touch, then take runs of marked tiles in each row and stack equal
    // runs of neighbouring rows.
    const int columns = (screen.right - screen.left + TileSize - 1) / TileSize;
    // Rounds up so that a partial tile at the edge counts: 100 pixels need 7 tiles, the last
    // running to 112 until it is trimmed at the end.
    const int rows = (screen.bottom - screen.top + TileSize - 1) / TileSize;
    // Tiles are stored row by row. The lower limit of 0 keeps a negative product from turning into
    // a huge unsigned size.
    std::vector<char> marked(static_cast<std::size_t>(std::max(0, columns * rows)), 0);
    for (const PixelBox& box : boxes) {
        const PixelBox inside = box.Within(screen);
        if (inside.Empty()) {
            continue;
        }
        // The right and bottom edges are exclusive, hence the minus 1: a box from 10 to 32 marks
        // tiles 0 and 1, not 2.
        const int x0 = (inside.left - screen.left) / TileSize,
                  x1 = (inside.right - 1 - screen.left) / TileSize;
        const int y0 = (inside.top - screen.top) / TileSize, y1 = (inside.bottom - 1 - screen.top) / TileSize;
        for (int y = y0; y <= y1; ++y) {
            std::fill(marked.begin() + y * columns + x0, marked.begin() + y * columns + x1 + 1, 1);
        }
    }
    std::vector<PixelBox> rectangles;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns;) {
            if (!marked[static_cast<std::size_t>(y * columns + x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < columns && marked[static_cast<std::size_t>(y * columns + end)]) {
                ++end;
            }
            PixelBox run{screen.left + x * TileSize, screen.top + y * TileSize, screen.left + end * TileSize,
                         screen.top + (y + 1) * TileSize};
            // Just a run with the same left and right edges is extended downwards. Tiles 0 to 3
            // above tiles 0 to 1 stay two rectangles, which touch but do not overlap.
            auto above = std::find_if(rectangles.begin(), rectangles.end(), [&](const PixelBox& r) {
                return r.left == run.left && r.right == run.right && r.bottom == run.top;
            });
            if (above != rectangles.end()) {
                above->bottom = run.bottom;
            } else {
                rectangles.push_back(run);
            }
            x = end;
        }
    }
    // Too many passes cost more than drawing a little more: join the pair that grows the least.
    while (rectangles.size() > MostRectangles) {
        std::size_t bestI = 0, bestJ = 1;
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < rectangles.size(); ++i) {
            for (std::size_t j = i + 1; j < rectangles.size(); ++j) {
                // Growth is the extra area the joined rectangle would cover. Two 16 by 16 tiles
                // with one tile between them join to 48 by 16, so 768 - 512 = 256. Once earlier
                // joins overlap others it can be negative, which favours that pair.
                const long long growth =
                    rectangles[i].Joined(rectangles[j]).Area() - rectangles[i].Area() - rectangles[j].Area();
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rectangles[bestI] = rectangles[bestI].Joined(rectangles[bestJ]);
        // bestJ is always above bestI, so erasing it leaves the joined rectangle at its index.
        rectangles.erase(rectangles.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    JoinOverlapping(rectangles);
    for (PixelBox& r : rectangles) {
        // Cuts off the parts of edge tiles beyond the screen. Trimming disjoint rectangles keeps
        // them disjoint.
        r = r.Within(screen);
    }
    return rectangles;
}

void KeepWhole(const DrawList& list, const TextMeasurer& measurer, const PixelBox& screen,
               std::vector<PixelBox>& rectangles) {
    // Growing around one command can cut into another, so passes repeat until nothing grows.
    // Horizontally, a rectangle 0 to 16 touching text 10 to 40 becomes 0 to 40, which then reaches
    // a quad 35 to 60 and becomes 0 to 60.
    for (bool grown = true; grown;) {
        grown = false;
        for (const DrawCommand& command : list.Commands()) {
            if (command.kind != DrawCommand::Kind::Text && command.kind != DrawCommand::Kind::Texture) {
                continue;
            }
            // Trimming to the screen keeps the rectangles from growing past it and bounds the
            // growth, so the loop ends.
            const PixelBox bounds = BoundsOf(command, measurer, screen).Within(screen);
            for (PixelBox& r : rectangles) {
                // The second test is false when the rectangle already contains the bounds; without
                // it, grown would be set on every pass.
                if (r.Overlaps(bounds) && r.Joined(bounds) != r) {
                    r = r.Joined(bounds);
                    grown = true;
                }
            }
        }
        // Grown rectangles may overlap now. A join that follows growth is checked again by the
        // next pass, since it may cut through further commands.
        JoinOverlapping(rectangles);
    }
}

void AddListChanges(const DrawList& shown, const DrawList& next, const TextMeasurer& measurer,
                    const PixelBox& screen, ChangedAreas& changes) {
    const auto& a = shown.Commands();
    const auto& b = next.Commands();
    std::size_t start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start]) {
        ++start;
    }
    std::size_t end = 0;
    // As with triangles, the common end stops where the common start finished, so no command is
    // counted in both.
    while (end < a.size() - start && end < b.size() - start &&
           a[a.size() - 1 - end] == b[b.size() - 1 - end]) {
        ++end;
    }
    const std::size_t shownChanged = a.size() - start - end;
    const std::size_t nextChanged = b.size() - start - end;
    // The whole middle is searched by kind alone, so even a clip equal in both lists counts when
    // it lies between two changes.
    for (std::size_t i = 0; i < shownChanged; ++i) {
        if (IsState(a[start + i].kind)) {
            changes.AddEverything();
            return;
        }
    }
    for (std::size_t i = 0; i < nextChanged; ++i) {
        if (IsState(b[start + i].kind)) {
            changes.AddEverything();
            return;
        }
    }
    if (shownChanged == nextChanged) {
        // The same commands in the same places, some of them changed: only those.
        for (std::size_t i = start; i < start + shownChanged; ++i) {
            if (a[i] == b[i]) {
                continue;
            }
            // One command can hold many triangles, so a pair of them is compared triangle by
            // triangle instead of adding the bounds of both runs.
            if (a[i].kind == DrawCommand::Kind::Triangles && b[i].kind == DrawCommand::Kind::Triangles) {
                AddTriangleChanges(a[i].vertices, b[i].vertices, changes);
            } else {
                changes.Add(BoundsOf(a[i], measurer, screen));
                changes.Add(BoundsOf(b[i], measurer, screen));
            }
        }
        return;
    }
    // With different counts the commands can't be paired by index, so the full bounds of all those
    // in the middle, old and new, are added.
    for (std::size_t i = start; i < start + shownChanged; ++i) {
        changes.Add(BoundsOf(a[i], measurer, screen));
    }
    for (std::size_t i = start; i < start + nextChanged; ++i) {
        changes.Add(BoundsOf(b[i], measurer, screen));
    }
}

void ListWithin(const DrawList& list, const std::vector<PixelBox>& rectangles, const TextMeasurer& measurer,
                const PixelBox& screen, std::vector<DrawList>& parts, DrawList& out) {
    // The rectangles do not overlap, so each can be drawn on its own: one pass over the list sorts
    // every command into the rectangles it reaches.
    parts.resize(rectangles.size());
    // clips[r] tracks the list's current clip cut to rectangle r, and starts as the rectangle
    // itself. `all` is the box around every rectangle, for rejecting most commands with one test.
    std::vector<PixelBox> clips = rectangles;
    PixelBox all;
    for (std::size_t r = 0; r < rectangles.size(); ++r) {
        parts[r].Reset();
        all = all.Joined(rectangles[r]);
    }
    auto clipTo = [](DrawList& part, const PixelBox& box) {
        part.PushClip({static_cast<float>(box.left), static_cast<float>(box.top),
                       static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top)});
    };
    auto reaching = [&](const PixelBox& bounds, auto&& draw) {
        if (!bounds.Overlaps(all)) {
            return;
        }
        for (std::size_t r = 0; r < rectangles.size(); ++r) {
            // Testing the current clip rather than the rectangle also leaves out commands that the
            // list's own clip would hide there.
            if (bounds.Overlaps(clips[r])) {
                draw(parts[r]);
            }
        }
    };
    for (std::size_t r = 0; r < rectangles.size(); ++r) {
        clipTo(parts[r], rectangles[r]);
    }
    for (const DrawCommand& command : list.Commands()) {
        switch (command.kind) {
        case DrawCommand::Kind::Clip:
        case DrawCommand::Kind::NoClip: {
            // A clip replaces the one before it instead of nesting, so it is cut from the full
            // rectangle again. NoClip goes back to the rectangle, not to an unclipped screen, or
            // drawing would spill over pixels that are being kept.
            const PixelBox clip =
                command.kind == DrawCommand::Kind::Clip ? ClipBox(command.clip).Within(screen) : screen;
            for (std::size_t r = 0; r < rectangles.size(); ++r) {
                clips[r] = clip.Within(rectangles[r]);
                // An empty clip needs no command: triangles, quads and text fail the test against
                // clips[r] and are left out of this part until the next clip.
                if (!clips[r].Empty()) {
                    clipTo(parts[r], clips[r]);
                }
            }
            break;
        }
        case DrawCommand::Kind::Clear:
            for (std::size_t r = 0; r < rectangles.size(); ++r) {
                const auto x0 = static_cast<float>(rectangles[r].left),
                           y0 = static_cast<float>(rectangles[r].top);
                const auto x1 = static_cast<float>(rectangles[r].right),
                           y1 = static_cast<float>(rectangles[r].bottom);
                // Two triangles sharing the diagonal from top left to bottom right fill the
                // rectangle.
                parts[r].Triangle({x0, y0, command.color}, {x1, y0, command.color}, {x1, y1, command.color});
                parts[r].Triangle({x0, y0, command.color}, {x1, y1, command.color}, {x0, y1, command.color});
            }
            break;
        case DrawCommand::Kind::Triangles:
            for (std::size_t i = 0; i + 2 < command.vertices.size(); i += 3) {
                const Vertex* t = command.vertices.data() + i;
                // Looser than the triangle's pixel bounds, and cheaper: most of the world lies outside
                // every rectangle.
                constexpr auto Room = static_cast<float>(PixelMargin + 1);
                const float left = std::min({t[0].x, t[1].x, t[2].x}) - Room;
                const float right = std::max({t[0].x, t[1].x, t[2].x}) + Room;
                const float top = std::min({t[0].y, t[1].y, t[2].y}) - Room;
                const float bottom = std::max({t[0].y, t[1].y, t[2].y}) + Room;
                auto reaches = [&](const PixelBox& box) {
                    return !box.Empty() && right > static_cast<float>(box.left) &&
                           left < static_cast<float>(box.right) && bottom > static_cast<float>(box.top) &&
                           top < static_cast<float>(box.bottom);
                };
                // An infinite or NaN edge makes the sum non-finite, and so does an overflow. Such
                // a triangle takes the slower BoundsOf path, which clamps infinities before
                // converting them.
                if (!std::isfinite(left + right + top + bottom)) {
                    reaching(BoundsOf(t, 3), [&](DrawList& part) { part.Triangle(t[0], t[1], t[2]); });
                    continue;
                }
                if (!reaches(all)) {
                    continue;
                }
                // A triangle reaching several rectangles is repeated in each part; the parts'
                // clips keep it from blending twice into one pixel.
                for (std::size_t r = 0; r < rectangles.size(); ++r) {
                    if (reaches(clips[r])) {
                        parts[r].Triangle(t[0], t[1], t[2]);
                    }
                }
            }
            break;
        case DrawCommand::Kind::Texture:
            reaching(BoundsOf(command, measurer, screen),
                     [&](DrawList& part) { part.Textured(*command.texture, command.vertices); });
            break;
        case DrawCommand::Kind::Text:
            reaching(BoundsOf(command, measurer, screen), [&](DrawList& part) {
                part.Text(command.text, command.x, command.y, command.size, command.color, command.bold);
            });
            break;
        }
    }
    // Each part opens with its own clip, which replaces the last one of the part before and keeps
    // Append from merging triangles across parts.
    for (const DrawList& part : parts) {
        out.Append(part);
    }
    // Lifts the last part's clip so it does not govern whatever is drawn after this list.
    out.PopClip();
}

} // namespace render
