#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/TextLabel.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Scene;
} // namespace engine
namespace render {
class TextMeasurer;
}

namespace zoo {

// What the player sees of the game's layout, sampled moment by moment: the smallest text, caption and
// touch target seen, in CSS pixels (window pixels over the device scale), and the controls, signs and
// texts that overlapped one another or left the screen, by name.
//
// At each sample only what the player can see and touch counts: active objects of enabled canvases
// whose canvas groups are not transparent, nothing drawn under a modal popup that is up, nothing of a
// popup still animating in or out, and nothing that lies wholly off screen (parked there by an
// animation). A text is its ink: the words as they are laid out, from the cap height to the font's
// descender, and its size is that height. Controls are the enabled buttons, signs the enclosures' name
// boards; a label on one of them is reported as it, and never overlaps what holds it. Sizes count
// once they hold from one sample to the next, overlaps and leaving the screen once the pieces rest:
// an animation's frames in between are no layout.
class LayoutReport {
public:
    static constexpr float MinBodyText = 14;
    static constexpr float MinCaption = 12;
    static constexpr float MinTarget = 44;

    // `deviceScale`: window pixels per CSS pixel, 1 on the desktop.
    LayoutReport(const render::TextMeasurer& measurer, float deviceScale);

    void Sample(const engine::Scene& scene);

    int Samples() const { return samples; }
    std::optional<float> SmallestText(engine::TextRole role) const;
    // The smallest width and the smallest height seen, each over every target.
    std::optional<engine::Vector2> SmallestTarget() const;
    // Distinct over all samples, by the objects' names (the pair in name order).
    const std::set<std::pair<std::string, std::string>>& Overlaps() const { return overlaps; }
    const std::set<std::string>& OffScreen() const { return offScreen; }

    // "WxH@S: text N px, caption N px, target N×N px, overlaps N, off screen N", sizes in whole CSS
    // pixels rounded down, "-" for what was never seen.
    std::string Summary() const;
    // One line for each rule missed; empty when the layout met them all.
    std::vector<std::string> Misses() const;
    // The objects that missed a rule, worst first within each rule, a line each.
    std::vector<std::string> Offenders() const;

private:
    struct Smallest {
        float value = 0;
        std::string shown; // the object's text, for telling offenders apart
    };

    std::string NameOf(const engine::GameObject& object);
    void Note(std::map<std::string, Smallest>& worst, const std::string& name, float value,
              const std::string& shown);

    const render::TextMeasurer& measurer;
    float deviceScale;
    int samples = 0;
    int width = 0;
    int height = 0;
    std::optional<float> smallestBody;
    std::optional<float> smallestCaption;
    std::optional<engine::Vector2> smallestTarget;
    std::map<std::string, Smallest> smallBody;
    std::map<std::string, Smallest> smallCaptions;
    std::map<std::string, Smallest> smallTargets;
    std::set<std::pair<std::string, std::string>> overlaps;
    std::set<std::string> offScreen;
    // Each piece's rectangle at the last sample, by name (a text by its name, a control or sign by
    // its name and a line break), to tell what rests from what an animation moves.
    std::map<std::string, engine::Rect> previous;
    // Each text's letter height at the last sample.
    std::map<std::string, float> previousHeights;
    // Within one sample: objects made later may take the address of one destroyed.
    std::map<const engine::GameObject*, std::string> names;
};

} // namespace zoo
