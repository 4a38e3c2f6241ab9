#pragma once

#include <string_view>

namespace render {

// Widths and heights of text as the back end's font draws it, for laying out labels and for
// measuring how large they come out. Heights are from the top of a run's picture (where a run is
// drawn from) or from its baseline.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The advance width in pixels of `text` at a pixel size.
    virtual float Width(std::string_view text, float pixelSize, bool bold) const = 0;
    // The height of one line at a pixel size.
    virtual float LineHeight(float pixelSize) const { return pixelSize * 1.2f; }
    // From the top of a run to its baseline.
    virtual float Ascent(float pixelSize) const { return pixelSize * 0.93f; }
    // How far capital letters reach above the baseline, and the font's descender below it: together
    // the height a reader sees of a line of text.
    virtual float CapHeight(float pixelSize) const { return pixelSize * 0.73f; }
    virtual float Descender(float pixelSize) const { return pixelSize * 0.24f; }
};

// Measures with a fixed average advance: for headless runs where no font is loaded.
class ApproximateTextMeasurer final : public TextMeasurer {
public:
    float Width(std::string_view text, float pixelSize, bool bold) const override;
};

} // namespace render
