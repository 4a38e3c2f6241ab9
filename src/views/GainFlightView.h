#pragma once

#include "engine/Component.h"
#include "engine/FeedbackEffect.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Vector2.h"

#include <array>

namespace zoo {

// Every gain is seen arriving: when the animals housed on the island, the food held or the box stock
// grow, an icon flies from the middle of the screen, where the opened box shows what it gave, into
// the counter that holds it, and the counter pulses as it lands. A counter off screen gets its icon
// once it is back. It watches the game's values, so
// every way of gaining (a claim, a watched video, a refill, an offer reward) shows the same way.
class GainFlightView : public engine::Component {
public:
    enum Gain { Animals, Food, Boxes, GainCount };

    struct Flight {
        // The icon that flies; hidden between flights. Anchored at the canvas's bottom-left corner.
        engine::Ref<engine::RectTransform> icon;
        // Where it lands, and what pulses when it does.
        engine::Ref<engine::RectTransform> target;
        engine::Ref<engine::FeedbackEffect> pulse;
    };
    std::array<Flight, GainCount> flights;
    float duration = 0.7f;

    void FixedUpdate() override;
    void Update() override;

private:
    struct State {
        bool known = false;
        int value = 0;
        int island = -1;
        // Gained, waiting for its counter to be on screen.
        bool pending = false;
        bool flying = false;
        float elapsed = 0;
        engine::Vector2 from;
    };
    void Watch(Gain gain, int value, int island);
    void Launch(Gain gain);
    // The canvas-unit point, from the canvas's bottom-left corner, at the centre of the object.
    engine::Vector2 CanvasPoint(const engine::RectTransform& rect) const;

    std::array<State, GainCount> states;
};

} // namespace zoo
