#pragma once

#include <string_view>

namespace render {

// Widths of text as the back end's font draws it, for laying out labels.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The advance width in pixels of `text` at a pixel size.
    virtual float Width(std::string_view text, float pixelSize, bool bold) const = 0;
    // The height of one line at a pixel size.
    virtual float LineHeight(float pixelSize) const { return pixelSize * 1.2f; }
};

// Measures with a fixed average advance: for headless runs where no font is loaded.
class ApproximateTextMeasurer final : public TextMeasurer {
public:
    float Width(std::string_view text, float pixelSize, bool bold) const override;
};

} // namespace render
