#pragma once

#include "render/DrawList.h"
#include "render/TextMeasurer.h"

#include <vector>

namespace render {

// A rectangle of whole pixels, left and top included, right and bottom not.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Overlaps(const PixelBox& other) const {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    PixelBox Joined(const PixelBox& other) const;
    PixelBox Within(const PixelBox& other) const;
    long long Area() const { return Empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }

    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Every pixel the vertices' triangles could touch: filling takes corners on whole pixels and
// blending edges may reach a pixel beyond them.
PixelBox BoundsOf(const Vertex* vertices, std::size_t count);
// Every pixel a command could draw; the whole `screen` for a clear.
PixelBox BoundsOf(const DrawCommand& command, const TextMeasurer& measurer, const PixelBox& screen);

// Where a picture may differ from the one drawn before it: the boxes of what moved, appeared or
// left, or everything.
class ChangedAreas {
public:
    void Add(const PixelBox& box);
    void AddEverything() { everything = true; }
    // Where either picture may differ: changes from A to B and from B to C hold those from A to C.
    void Add(const ChangedAreas& other);
    void Reset();

    bool Everything() const { return everything; }
    bool Nothing() const { return !everything && boxes.empty(); }
    // A few rectangles within `screen` that hold every added box: neighbouring boxes are joined, so
    // that redrawing them costs few passes over the picture's commands.
    std::vector<PixelBox> Rectangles(const PixelBox& screen) const;

private:
    std::vector<PixelBox> boxes;
    bool everything = false;
};

// Adds what differs between two draw lists drawn over the same picture below them: the commands
// of the longest common start and end draw the same pixels in both, those between are changed. A
// clip among those between changes whatever follows it: everything.
void AddListChanges(const DrawList& shown, const DrawList& next, const TextMeasurer& measurer,
                    const PixelBox& screen, ChangedAreas& changes);

// Grows the rectangles until none cuts through a run of text or a textured quad of the list: SDL
// scales those from the part a clip leaves, so one drawn in two pieces differs from one drawn whole.
void KeepWhole(const DrawList& list, const TextMeasurer& measurer, const PixelBox& screen,
               std::vector<PixelBox>& rectangles);

// The commands of `list` that reach into the rectangles, which must not overlap, each rectangle
// drawn on its own under a clip to it: drawn over the picture of the frame before, they redraw just
// those rectangles. A clear becomes an opaque fill of the rectangle, so the list's clears must be
// opaque. `parts` is room for the rectangles' lists, reused between calls.
void ListWithin(const DrawList& list, const std::vector<PixelBox>& rectangles, const TextMeasurer& measurer,
                const PixelBox& screen, std::vector<DrawList>& parts, DrawList& out);

} // namespace render
