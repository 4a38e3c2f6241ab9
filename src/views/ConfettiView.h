#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <vector>

namespace zoo {

// Confetti raining down a celebration card: each child of this object falls from the top edge to the
// bottom, swaying and fluttering (turning over, shown as its width folding), and starts again at the
// top. The pieces keep their authored sizes and colours; where each starts and how fast it falls is
// spread by its index, so the rain looks loose but plays the same every time.
class ConfettiView : public engine::Component {
public:
    // Seconds for a piece to cross the card, at the slowest.
    float fallSeconds = 2.6f;

    float Elapsed() const { return elapsed; }

    void OnEnable() override;
    void Update() override;

private:
    void Place();

    float elapsed = 0;
    std::vector<engine::Vector2> homes;
};

} // namespace zoo
