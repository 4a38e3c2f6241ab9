#pragma once

#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"
#include "render/TextMeasurer.h"

#include <string>
#include <vector>

namespace engine {
class TextLabel;
}

namespace render {

// One word of a label where it is drawn, in screen pixels (origin bottom-left, y up).
struct PlacedWord {
    std::string text;   // as drawn, with the space that follows it
    float x = 0;        // the left edge
    float top = 0;      // the top of the run's picture; the baseline lies the font's ascent below
    float size = 0;     // the pixel size
    float width = 0;    // the advance, the space included
    float inkWidth = 0; // the advance of the word alone
    engine::Color color;
};

// A label's runs laid out in its placement: split into words at spaces, wrapped into lines no wider
// than the rectangle, and placed by the label's alignment. What the renderer draws and what the
// layout report measures.
std::vector<PlacedWord> LayOutLabel(const engine::TextLabel& label, const engine::UiPlacement& placement,
                                    const TextMeasurer& measurer);

} // namespace render
