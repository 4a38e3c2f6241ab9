#include "engine/math/Easing.h"

#include <algorithm>

namespace engine {

float Easing::Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::OutBack: {
        // The usual overshoot constant: about 10% past the end before settling.
        constexpr float c1 = 1.70158f;
        constexpr float c3 = c1 + 1;
        const float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    }
    return t;
}

} // namespace engine
