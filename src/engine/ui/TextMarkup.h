#pragma once

#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A piece of one line of a text label drawn in one style.
struct TextRun {
    std::string Text;
    float Size = 0; // font size in canvas units
    engine::Color Color;
    int Line = 0; // 0 for the first line
};

struct ParsedText {
    // In reading order. Every line has at least one run, an empty one for an empty line, so that
    // each line's height (its largest size) is known.
    std::vector<TextRun> Runs;
    int LineCount = 0;
};

// The inline markup of text labels:
//   <size=N>     font size N (a positive number, canvas units) until </size> or the end of the text
//   <color=#RRGGBB> or <color=#RRGGBBAA>   colour until </color> or the end of the text
//   a line break ('\n') starts a new line; the styles in force carry over to it.
// Tags nest: a closing tag returns to the style before its opening tag. Anything else in angle brackets
// — an unknown tag, a bad value, a closing tag with nothing open, a '<' without '>' — is shown as text.
class TextMarkup {
public:
    static ParsedText Parse(std::string_view text, float baseSize, Color baseColor);
};

} // namespace engine
