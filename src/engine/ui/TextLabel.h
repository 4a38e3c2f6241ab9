#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextMarkup.h"

#include <string>
#include <vector>

namespace engine {

// Where the block of lines sits in the label's rectangle, and how each line is aligned.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// What a text is to the reader: the smallest sizes a layout may give differ (body text must stay
// readable on a phone, a caption or a counter may be a little smaller).
enum class TextRole { Body, Caption };

// A text in its object's rectangle, with the inline markup of TextMarkup. The text is parsed when it,
// the font size or the colour changes, never while drawing. The renderer lays the runs out line by
// line (wrapping a line wider than the rectangle at spaces), at Size times the placement's pixels per
// unit, in the run's colour with the canvas groups' alpha multiplied in.
class TextLabel : public Component {
public:
    const std::string& Text() const { return text; }
    void SetText(std::string value);
    // The size outside <size> tags, in canvas units; throws std::invalid_argument unless positive and
    // finite.
    float FontSize() const { return fontSize; }
    void SetFontSize(float value);
    // The colour outside <color> tags.
    Color GetColor() const { return color; }
    void SetColor(Color value);
    TextAnchor Alignment() const { return alignment; }
    void SetAlignment(TextAnchor value) { alignment = value; }
    bool Bold() const { return bold; }
    void SetBold(bool value) { bold = value; }
    TextRole Role() const { return role; }
    void SetRole(TextRole value) { role = value; }

    const std::vector<TextRun>& Runs() const { return parsed.Runs; }
    // 1 for an empty text.
    int LineCount() const { return parsed.LineCount; }

private:
    void Parse();

    std::string text;
    float fontSize = 36;
    Color color = Color::Black();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    TextRole role = TextRole::Body;
    ParsedText parsed = TextMarkup::Parse(text, fontSize, color);
};

} // namespace engine
