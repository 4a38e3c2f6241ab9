#pragma once

namespace engine {

enum class Ease {
    Linear,
    InCubic,  // starts slowly
    OutCubic, // ends slowly
    OutBack,  // overshoots a little and settles: the popups' pop
};

class Easing {
public:
    // The eased fraction of a time fraction t, clamped into [0, 1] first; 0 at 0 and 1 at 1 for every
    // curve.
    static float Evaluate(Ease ease, float t);
};

} // namespace engine
