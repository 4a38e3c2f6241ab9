#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Image;

// A bar showing a value from 0 to 1 through the fill amount of an image, set at once, never animated.
class ProgressBar : public Component {
public:
    float Value() const { return value; }
    // Clamped into [0, 1], and the fill image follows at once; throws std::invalid_argument for NaN
    // (a division by zero upstream, say).
    void SetValue(float newValue);

    // The image whose fill amount shows the value; it takes the current value when set.
    Image* FillImage() const { return fill.Get(); }
    void SetFillImage(Image* image);

private:
    float value = 0;
    Ref<Image> fill;
};

} // namespace engine
