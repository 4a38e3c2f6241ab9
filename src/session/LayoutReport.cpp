/*
 * Turns drawn frames into running minima, maps of the worst sizes by name and sets of names, which
 * the reporting methods then format as text. A sample lists the drawn objects in draw order, drops
 * those under the last one that covers the screen, and makes boxes of the remaining controls,
 * signs and text ink. Boxes and letter heights are kept by name for the next sample, so the first
 * one only gives a baseline and adds no finding. Resting boxes are compared in pairs once all are
 * gathered. Findings are never cleared, so a fault seen in one sample stays in the report.
 */
#include "session/LayoutReport.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "render/TextLayout.h"
#include "render/TextMeasurer.h"
#include "views/EnclosureSigns.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zoo {

using engine::GameObject;
using engine::Rect;

namespace {

// Edges that touch, or a rounding's worth of overlap, are not a fault.
constexpr float SlackCssPixels = 0.5f;

enum class Kind { Control, Sign, Text };

struct Piece {
    const GameObject* object;
    Kind kind;
    Rect box;
};

// The width and height of the shared area, negative where the boxes lie apart. Both must exceed
// the slack: boxes from 0 to 10 and from 9.6 to 20 share 0.4, which a slack of 0.5 forgives. With
// a slack of 0, touching edges still do not count.
bool Intersect(Rect a, Rect b, float slack) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > slack && h > slack;
}

// The slack is how far the inner box may stick out on each side, so it loosens the test here, as
// it does in Intersect.
bool Inside(Rect inner, Rect outer, float slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

Rect Union(Rect a, Rect b) {
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0,
            std::max(a.y + a.height, b.y + b.height) - y0};
}

// The walk starts at the inner object itself, so an object holds itself.
bool Holds(const GameObject& outer, const GameObject& inner) {
    for (const GameObject* o = &inner; o; o = o->ParentObject()) {
        if (o == &outer) {
            return true;
        }
    }
    return false;
}

// A popup growing or fading in or out shows no layout of its own yet.
bool InMovingPopup(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->ParentObject()) {
        if (const engine::Popup* popup = o->GetComponent<engine::Popup>();
            popup && popup->IsEnabled() && (popup->IsShowing() || popup->IsHiding())) {
            return true;
        }
    }
    return false;
}

// What takes every touch on the screen: a modal popup that is up, or a backdrop over the whole
// canvas (the opened box's, the input blocker). What lies under it is out of the player's reach.
bool CoversTheScreen(const GameObject& object, Rect screen) {
    if (const engine::Popup* popup = object.GetComponent<engine::Popup>();
        popup && popup->IsEnabled() && popup->BlocksTouches() && popup->Settings().Modal) {
        return true;
    }
    // An image counts as a backdrop only while it takes touches and is not fully transparent; a
    // faded-out blocker hides nothing from the report.
    const engine::Image* image = object.GetComponent<engine::Image>();
    if (!image || !image->IsEnabled() || !image->RaycastTarget() ||
        !engine::CanvasGroup::IsBlockingTouches(object) || engine::CanvasGroup::EffectiveAlpha(object) <= 0) {
        return false;
    }
    const auto placement = engine::RectTransform::PlacementOf(object);
    // The screen is the inner box here: the image must reach every edge, or come within half a
    // window pixel of it.
    return placement && Inside(screen, placement->ScreenRect, 0.5f);
}

// Between two samples an animated object moves or grows; sizes count once they hold (a pop-in from
// nothing is not a tiny button), overlaps once both pieces rest.
constexpr float GrowthPerSample = 0.0025f;
// How far a piece may move between samples and still rest; the comparison multiplies it by the
// device scale, as boxes are in window pixels.
constexpr float CssPixelsPerSample = 1;

bool SameSize(Rect a, Rect b) {
    // The tolerance is relative to the larger value: a side of 200 may change by 0.5, a side of 40
    // by 0.1. Two zero sides count as equal.
    auto close = [](float x, float y) { return std::abs(x - y) <= GrowthPerSample * std::max(x, y); };
    return close(a.width, b.width) && close(a.height, b.height);
}

// Whole CSS pixels, rounded down; a float a hair under a whole number is that number.
int Whole(float value) {
    // 43.9995 gives 44, while 43.99 gives 43.
    return static_cast<int>(std::floor(value + 1e-3f));
}

// A text of 40 characters becomes its first 32 and three dots. Line breaks turn into spaces so
// that an offender stays on one line.
std::string Shortened(const std::string& text) {
    constexpr std::size_t Most = 32;
    std::string out = text.substr(0, Most);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return text.size() > Most ? out + "..." : out;
}

// Rounds to three decimals and lets the stream drop trailing zeros, so 1.5 prints as "1.5" and
// 1.33333 as "1.333".
std::string Scale(float scale) {
    std::ostringstream out;
    out << std::round(scale * 1000) / 1000;
    return out.str();
}

} // namespace

LayoutReport::LayoutReport(const render::TextMeasurer& measurer, float deviceScale)
    : measurer(measurer), deviceScale(deviceScale) {}

// Builds the path from the root by recursion and caches each step, so objects under one parent
// reuse its path. The name also links an object to its box in the last sample, so a changed name
// or sibling order makes it start afresh.
std::string LayoutReport::NameOf(const GameObject& object) {
    if (auto it = names.find(&object); it != names.end()) {
        return it->second;
    }
    std::string name = object.Name();
    // Siblings of one template share a name: the first keeps it, the others get their number.
    if (const GameObject* parent = object.ParentObject()) {
        int same = 0;
        // Counts only the siblings before this one. With two earlier children named "Row" under
        // "List", the third becomes "List/Row#3".
        for (std::size_t i = 0; i < parent->ChildCount() && &parent->ChildAt(i) != &object; ++i) {
            same += parent->ChildAt(i).Name() == object.Name() ? 1 : 0;
        }
        if (same > 0) {
            name += "#" + std::to_string(same + 1);
        }
        name = NameOf(*parent) + "/" + name;
    }
    return names[&object] = name;
}

// Keeps the smallest value for each name together with the text shown at that moment; an equal
// value leaves the first one in place.
void LayoutReport::Note(std::map<std::string, Smallest>& worst, const std::string& name, float value,
                        const std::string& shown) {
    auto [it, added] = worst.try_emplace(name, Smallest{value, shown});
    if (!added && value < it->second.value) {
        it->second = {value, shown};
    }
}

void LayoutReport::Sample(const engine::Scene& scene) {
    ++samples;
    names.clear();
    std::vector<const GameObject*> drawn;
    // Runs parallel to the drawn objects: the same index gives the pixel rectangle of the canvas
    // that draws the object.
    std::vector<Rect> screens;
    for (const engine::Canvas* canvas : engine::Canvas::InDrawOrder(scene)) {
        for (const GameObject* object : canvas->ObjectsInDrawOrder()) {
            drawn.push_back(object);
            screens.push_back(canvas->PixelRect());
        }
        // Each canvas overwrites the size, so the summary shows the last one in draw order, in
        // window pixels.
        width = static_cast<int>(canvas->PixelRect().width);
        height = static_cast<int>(canvas->PixelRect().height);
    }
    // The last covering object wins, and the loops below start at that object itself, so a
    // covering popup or image is still measured. With none, the start stays 0 and everything
    // counts.
    std::size_t first = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (CoversTheScreen(*drawn[i], screens[i])) {
            first = i;
        }
    }
    std::set<const GameObject*> signs;
    if (const EnclosureSigns* board = scene.FindObjectOfType<EnclosureSigns>(true)) {
        for (const EnclosureSigns::Entry& entry : board->signs) {
            if (entry.label) {
                signs.insert(&entry.label->GetGameObject());
            }
        }
    }

    // A label on a button or a sign is reported as that control or sign: a label that spills over
    // another control is one fault of its own, not a second one.
    std::set<const GameObject*> holders(signs);
    for (std::size_t i = first; i < drawn.size(); ++i) {
        if (const auto* button = drawn[i]->GetComponent<engine::Button>(); button && button->IsEnabled()) {
            holders.insert(drawn[i]);
        }
    }
    // The walk goes on to the root instead of stopping at the first holder, so the outermost one
    // wins: a label in a button in a sign is reported as the sign. An object without a holder is
    // its own owner.
    auto ownerOf = [&](const GameObject& object) {
        const GameObject* owner = &object;
        for (const GameObject* o = &object; o; o = o->ParentObject()) {
            if (holders.contains(o)) {
                owner = o;
            }
        }
        return owner;
    };

    // Boxes are in window pixels, so at a device scale of 3 the slack is 1.5 of them.
    const float slack = SlackCssPixels * deviceScale;
    std::vector<Piece> pieces;
    // Replaces the last sample's boxes as a whole. A piece that is missing for one sample
    // therefore has to hold again before it counts.
    std::map<std::string, Rect> now;
    std::map<std::string, float> heightsNow;
    auto shownOf = [](const GameObject& object) {
        const auto* label = object.GetComponentInChildren<engine::TextLabel>();
        return label ? Shortened(label->Text()) : std::string();
    };
    for (std::size_t i = first; i < drawn.size(); ++i) {
        const GameObject& object = *drawn[i];
        // What is skipped here leaves no box behind either, so a popup's pieces first count in the
        // second sample after its animation ends.
        if (engine::CanvasGroup::EffectiveAlpha(object) <= 0 || InMovingPopup(object)) {
            continue;
        }
        const auto placement = engine::RectTransform::PlacementOf(object);
        if (!placement) {
            continue;
        }
        // Nothing for what lies wholly off screen; otherwise whether its size held since the last sample.
        auto add = [&](Kind kind, Rect box) -> std::optional<bool> {
            // With no slack, any shared area keeps the piece; a box without width or height is
            // dropped too.
            if (!Intersect(box, screens[i], 0)) {
                return std::nullopt;
            }
            const std::string& name = NameOf(object);
            // One object can be both a button and a label. Without the suffix its two boxes would
            // overwrite each other, and the size would seem to change at every sample.
            const std::string key = name + (kind == Kind::Text ? "" : "\n");
            const auto before = previous.find(key);
            // Stored even when the size has not held, since the next sample needs it to compare
            // with.
            now[key] = box;
            const bool held = before != previous.end() && SameSize(before->second, box);
            // Testing the size first also guards the iterator, which may be the end of the map. At
            // a device scale of 2 the corner may move by 2 window pixels.
            const bool rests =
                held && (before->second.Min() - box.Min()).Magnitude() <= CssPixelsPerSample * deviceScale;
            // Only a piece partly off screen gets here, as one wholly outside has already
            // returned. It is reported under its owner's name.
            if (rests && !Inside(box, screens[i], slack)) {
                offScreen.insert(NameOf(*ownerOf(object)));
            }
            if (rests) {
                pieces.push_back({&object, kind, box});
            }
            // Returns whether the size held, not whether the piece rests: a button that slides at
            // a constant size still has a size worth measuring.
            return held;
        };
        const auto* button = object.GetComponent<engine::Button>();
        // Off screen and not yet held both come out as false. The call also records the box for
        // the overlap check, so it must run for every enabled button.
        if (button && button->IsEnabled() && add(Kind::Control, placement->ScreenRect).value_or(false)) {
            const engine::Vector2 size = placement->ScreenRect.Size() / deviceScale;
            // Width and height shrink independently: targets of 100×50 and 60×80 give 60×50, a
            // size that neither has.
            smallestTarget = smallestTarget ? engine::Vector2{std::min(smallestTarget->x, size.x),
                                                              std::min(smallestTarget->y, size.y)}
                                            : size;
            // The shorter side decides and ranks the offender, while the text keeps both: 120×40
            // is noted with the value 40.
            if (std::min(size.x, size.y) < MinTarget) {
                Note(smallTargets, NameOf(object), std::min(size.x, size.y),
                     std::to_string(Whole(size.x)) + "×" + std::to_string(Whole(size.y)) + " px");
            }
        }
        if (signs.contains(&object)) {
            // The result is ignored because signs have no size rule; the call only feeds the
            // overlap and off-screen checks.
            add(Kind::Sign, placement->ScreenRect);
        }
        const auto* label = object.GetComponent<engine::TextLabel>();
        if (!label || !label->IsEnabled()) {
            continue;
        }
        std::optional<Rect> ink;
        float smallest = 0;
        for (const render::PlacedWord& word : render::LayOutLabel(*label, *placement, measurer)) {
            // Empty words and runs of spaces have no ink and would only stretch the box.
            if (word.text.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            // The y axis points up, so the baseline lies below the word's top by the ascent. With
            // a top of 100, an ascent of 20, a descender of 5 and a cap height of 15, the baseline
            // is 80 and the box runs from 75 to 95, which is 10 CSS pixels at a device scale of 2.
            const float baseline = word.top - measurer.Ascent(word.size);
            const float below = measurer.Descender(word.size);
            const float above = measurer.CapHeight(word.size);
            const Rect box{word.x, baseline - below, word.inkWidth, above + below};
            ink = ink ? Union(*ink, box) : box;
            const float cssHeight = (above + below) / deviceScale;
            // Zero means no word has been measured yet. A label with mixed sizes is judged by its
            // smallest word.
            smallest = smallest == 0 ? cssHeight : std::min(smallest, cssHeight);
        }
        // This tests whether the optional has a value, not the bool inside it: only a text off
        // screen is skipped, and one whose box is still changing goes on to the height test below.
        if (!ink || !add(Kind::Text, *ink)) {
            continue;
        }
        // A text being typed out grows word by word: its size holds when its letters' height does.
        const std::string& name = NameOf(object);
        heightsNow[name] = smallest;
        const auto before = previousHeights.find(name);
        if (before == previousHeights.end() ||
            std::abs(before->second - smallest) > GrowthPerSample * std::max(before->second, smallest)) {
            continue;
        }
        const bool caption = label->Role() == engine::TextRole::Caption;
        // A reference, so the update below writes straight into the member for the label's role.
        std::optional<float>& least = caption ? smallestCaption : smallestBody;
        least = least ? std::min(*least, smallest) : smallest;
        if (smallest < (caption ? MinCaption : MinBodyText)) {
            Note(caption ? smallCaptions : smallBody, name, smallest, shownOf(object));
        }
    }
    // Swapped only after the loop, because every piece in it is compared with the last sample's
    // values.
    previous = std::move(now);
    previousHeights = std::move(heightsNow);

    // Visits each pair of resting pieces once.
    for (std::size_t a = 0; a < pieces.size(); ++a) {
        for (std::size_t b = a + 1; b < pieces.size(); ++b) {
            const Piece& p = pieces[a];
            const Piece& q = pieces[b];
            const GameObject* one = ownerOf(*p.object);
            const GameObject* other = ownerOf(*q.object);
            // A button's box and its label have the same owner and are no overlap; nor are two
            // owners of which one lies inside the other.
            if (one == other || Holds(*one, *other) || Holds(*other, *one) ||
                !Intersect(p.box, q.box, slack)) {
                continue;
            }
            std::string first = NameOf(*one);
            std::string second = NameOf(*other);
            // Sorting the two names makes the same pair one entry of the set, whichever piece is
            // drawn first.
            if (second < first) {
                std::swap(first, second);
            }
            overlaps.emplace(std::move(first), std::move(second));
        }
    }
}

std::optional<float> LayoutReport::SmallestText(engine::TextRole role) const {
    // Every role other than a caption counts as body text, as it does while sampling.
    return role == engine::TextRole::Caption ? smallestCaption : smallestBody;
}

std::optional<engine::Vector2> LayoutReport::SmallestTarget() const {
    return smallestTarget;
}

std::string LayoutReport::Summary() const {
    auto px = [](const std::optional<float>& value) {
        return value ? std::to_string(Whole(*value)) : std::string("-");
    };
    std::ostringstream out;
    // Window pixels over the device scale, rounded to the nearest: a width of 1170 at a scale of 3
    // shows as 390.
    out << static_cast<int>(std::lround(static_cast<float>(width) / deviceScale)) << "x"
        << static_cast<int>(std::lround(static_cast<float>(height) / deviceScale)) << "@"
        << Scale(deviceScale) << ": text " << px(smallestBody) << " px, caption " << px(smallestCaption)
        << " px, target "
        << (smallestTarget ? px(smallestTarget->x) + "×" + px(smallestTarget->y) : std::string("-")) << " px"
        << ", overlaps " << overlaps.size() << ", off screen " << offScreen.size();
    return out.str();
}

std::vector<std::string> LayoutReport::Misses() const {
    std::vector<std::string> out;
    // The limits here and below are tested on whole pixels, so the verdict agrees with the number
    // printed: 13.8 reads as 13 and misses. The limits in the messages are written out and have to
    // follow the constants.
    if (smallestBody && Whole(*smallestBody) < MinBodyText) {
        out.push_back("body text " + std::to_string(Whole(*smallestBody)) + " px is under 14 px");
    }
    if (smallestCaption && Whole(*smallestCaption) < MinCaption) {
        out.push_back("a caption of " + std::to_string(Whole(*smallestCaption)) + " px is under 12 px");
    }
    // One short side is enough: 120×40 misses although its width is ample.
    if (smallestTarget && (Whole(smallestTarget->x) < MinTarget || Whole(smallestTarget->y) < MinTarget)) {
        out.push_back("a touch target of " + std::to_string(Whole(smallestTarget->x)) + "×" +
                      std::to_string(Whole(smallestTarget->y)) + " px is under 44×44 px");
    }
    if (!overlaps.empty()) {
        out.push_back(std::to_string(overlaps.size()) + " pairs overlap");
    }
    if (!offScreen.empty()) {
        out.push_back(std::to_string(offScreen.size()) + " leave the screen");
    }
    return out;
}

std::vector<std::string> LayoutReport::Offenders() const {
    std::vector<std::string> out;
    auto worstFirst = [&](const std::map<std::string, Smallest>& worst, const std::string& rule,
                          bool inPixels) {
        std::vector<std::pair<std::string, Smallest>> sorted(worst.begin(), worst.end());
        // The map is in name order and the sort is stable, so offenders of equal size stay in name
        // order and the output is repeatable.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second.value < b.second.value; });
        for (const auto& [name, smallest] : sorted) {
            std::string line = rule + " " + name;
            if (inPixels) {
                line += " " + std::to_string(Whole(smallest.value)) + " px";
                if (!smallest.shown.empty()) {
                    line += " \"" + smallest.shown + "\"";
                }
            } else {
                // For targets the shown text already holds both sides and the unit.
                line += " " + smallest.shown;
            }
            out.push_back(line);
        }
    };
    worstFirst(smallBody, "text:", true);
    worstFirst(smallCaptions, "caption:", true);
    worstFirst(smallTargets, "target:", false);
    for (const auto& [a, b] : overlaps) {
        out.push_back("overlap: " + a + " with " + b);
    }
    for (const std::string& name : offScreen) {
        out.push_back("off screen: " + name);
    }
    return out;
}

} // namespace zoo
