/*
 * Holds a text with its base size and colour, and parses it again when one of them changes,
 * because each parsed run stores its final size and colour.
 */
#include "engine/ui/TextLabel.h"

#include "engine/scene/GameObject.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

void TextLabel::SetText(std::string value) {
    if (value == text) {
        return;
    }
    text = std::move(value);
    Parse();
}

void TextLabel::SetFontSize(float value) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(value > 0) || !std::isfinite(value)) {
        throw std::invalid_argument("text label \"" + GetGameObject().Name() +
                                    "\": font size must be positive");
    }
    fontSize = value;
    Parse();
}

void TextLabel::SetColor(Color value) {
    color = value;
    Parse();
}

void TextLabel::Parse() {
    parsed = TextMarkup::Parse(text, fontSize, color);
}

} // namespace engine
