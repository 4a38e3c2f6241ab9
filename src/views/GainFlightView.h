#pragma once

#include "engine/anim/FeedbackEffect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <array>
#include <functional>
#include <optional>

namespace zoo {

// Every gain is seen arriving: when the animals housed on the island, the food held or the box stock
// grow, an icon flies from the middle of the screen, where the opened box shows what it gave, into
// the counter that holds it, and the counter pulses as it lands; a gain of more than one (the video's
// double food) bursts out of the counter as "+2". A counter off screen gets its icon
// once it is back. It watches the game's values, so
// every way of gaining (a claim, a watched video, a refill, an offer reward) shows the same way.
class GainFlightView : public engine::Component {
public:
    enum Gain { Animals, Food, Boxes, GainCount };

    // What the counters hold now; the animals count again on every island.
    struct Counts {
        int animals = 0;
        int island = 0;
        int food = 0;
        int boxes = 0;
    };
    // Read every fixed step; the game controller connects it once the state is loaded, and until then
    // nothing is watched.
    std::function<std::optional<Counts>()> ReadCounts = [] { return std::optional<Counts>(); };

    struct Flight {
        // The icon that flies; hidden between flights. Anchored at the canvas's bottom-left corner.
        engine::Ref<engine::RectTransform> icon;
        // Where it lands, and what pulses when it does.
        engine::Ref<engine::RectTransform> target;
        engine::Ref<engine::FeedbackEffect> pulse;
        // Said over the counter ("+2") when one gain brought more than one; optional, hidden between
        // bursts. Anchored like the icon.
        engine::Ref<engine::TextLabel> burst;
    };
    std::array<Flight, GainCount> flights;
    float duration = 0.7f;
    float burstDuration = 1.0f;

    void FixedUpdate() override;
    void Update() override;
    // While an icon flies or a burst runs.
    std::optional<double> SecondsToNextChange() const override;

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
        // What the gains waiting for a flight brought, and what the one in the air brings.
        int waiting = 0;
        int amount = 0;
        // The burst over the counter, running when its time is below burstDuration.
        float burstElapsed = -1;
        engine::Vector2 burstAt;
    };
    void Watch(Gain gain, int value, int island);
    void Launch(Gain gain);
    void Land(Gain gain);
    void UpdateBurst(Gain gain);
    // The canvas-unit point, from the canvas's bottom-left corner, at the centre of the object.
    engine::Vector2 CanvasPoint(const engine::RectTransform& rect) const;

    std::array<State, GainCount> states;
};

} // namespace zoo
