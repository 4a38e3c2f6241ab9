/*
 * Keeps a clamped value and pushes it to the fill image whenever either of them changes, so they
 * may be set in any order.
 */
#include "engine/ui/ProgressBar.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

void ProgressBar::SetValue(float newValue) {
    // Tested first because std::clamp would let NaN through.
    if (std::isnan(newValue)) {
        throw std::invalid_argument("progress bar \"" + GetGameObject().Name() + "\": value is not a number");
    }
    value = std::clamp(newValue, 0.0f, 1.0f);
    if (Image* image = fill.Get()) {
        image->SetFillAmount(value);
    }
}

void ProgressBar::SetFillImage(Image* image) {
    fill = image;
    if (image) {
        image->SetFillAmount(value);
    }
}

} // namespace engine
