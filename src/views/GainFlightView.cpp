#include "views/GainFlightView.h"

#include "engine/base/Time.h"
#include "engine/math/Easing.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zoo {

void GainFlightView::FixedUpdate() {
    const std::optional<Counts> counts = ReadCounts();
    if (!counts) {
        return;
    }
    Watch(Animals, counts->animals, counts->island);
    Watch(Food, counts->food, 0);
    Watch(Boxes, counts->boxes, 0);
}

void GainFlightView::Watch(Gain gain, int value, int island) {
    State& state = states[gain];
    // The first look, and a new island whose count starts again, set the baseline without a flight.
    const bool gained = state.known && state.island == island && value > state.value;
    const int previous = state.value;
    state.known = true;
    state.value = value;
    state.island = island;
    if (gained) {
        // Gains that come while one waits are told together, by the flight that takes them.
        state.waiting += value - previous;
        state.pending = true;
    }
}

void GainFlightView::Launch(Gain gain) {
    Flight& flight = flights[gain];
    State& state = states[gain];
    const engine::Canvas* canvas = engine::Canvas::Of(GetGameObject());
    if (!canvas) {
        return;
    }
    state.amount = state.waiting;
    state.waiting = 0;
    state.from = canvas->Size() * 0.5f;
    state.elapsed = 0;
    state.flying = true;
    flight.icon->SetAnchoredPosition(state.from);
    flight.icon->GetGameObject().SetActive(true);
}

engine::Vector2 GainFlightView::CanvasPoint(const engine::RectTransform& rect) const {
    const engine::Canvas* canvas = engine::Canvas::Of(GetGameObject());
    const float factor = canvas ? canvas->ScaleFactor() : 1;
    const engine::Rect screen = rect.ScreenRect();
    const engine::Vector2 origin = canvas ? canvas->PixelRect().Min() : engine::Vector2{};
    return (screen.Center() - origin) * (1 / factor);
}

std::optional<double> GainFlightView::SecondsToNextChange() const {
    for (const State& state : states) {
        if (state.flying || state.burstElapsed >= 0) {
            return 0.0;
        }
    }
    return std::nullopt;
}

void GainFlightView::Update() {
    for (std::size_t i = 0; i < flights.size(); ++i) {
        State& state = states[i];
        Flight& flight = flights[i];
        if (!flight.icon || !flight.target) {
            continue;
        }
        // A counter that is off screen (the top bar while an enclosure is in view) gets its icon once
        // it is back, so that the landing and the pulse are seen.
        if (state.pending && !state.flying && flight.target->GetGameObject().ActiveInHierarchy()) {
            state.pending = false;
            Launch(static_cast<Gain>(i));
        }
        if (!state.flying) {
            continue;
        }
        if (!flight.target->GetGameObject().ActiveInHierarchy()) {
            // Its counter went away mid-flight: throw again once it is back.
            state.flying = false;
            state.pending = true;
            flight.icon->GetGameObject().SetActive(false);
            continue;
        }
        state.elapsed += engine::Time::DeltaTime();
        const float t = std::clamp(state.elapsed / duration, 0.0f, 1.0f);
        // Eased in and out along a straight line, lifted into an arc so that it reads as a throw.
        const float eased = t * t * (3 - 2 * t);
        const engine::Vector2 to = CanvasPoint(*flight.target);
        engine::Vector2 at = state.from + (to - state.from) * eased;
        at.y += 90 * std::sin(std::numbers::pi_v<float> * t);
        flight.icon->SetAnchoredPosition(at);
        const float size = 1.3f - 0.5f * t;
        flight.icon->GetTransform().SetLocalScale({size, size, 1});
        if (t >= 1) {
            Land(static_cast<Gain>(i));
        }
    }
    for (std::size_t i = 0; i < flights.size(); ++i) {
        UpdateBurst(static_cast<Gain>(i));
    }
}

void GainFlightView::Land(Gain gain) {
    Flight& flight = flights[gain];
    State& state = states[gain];
    state.flying = false;
    flight.icon->GetGameObject().SetActive(false);
    if (flight.pulse) {
        flight.pulse->Play();
    }
    if (state.amount > 1 && flight.burst) {
        flight.burst->SetText("+" + std::to_string(state.amount));
        state.burstAt = CanvasPoint(*flight.target);
        state.burstElapsed = 0;
        flight.burst->GetGameObject().SetActive(true);
    }
}

void GainFlightView::UpdateBurst(Gain gain) {
    Flight& flight = flights[gain];
    State& state = states[gain];
    if (!flight.burst || state.burstElapsed < 0) {
        return;
    }
    state.burstElapsed += engine::Time::DeltaTime();
    const float t = std::clamp(state.burstElapsed / burstDuration, 0.0f, 1.0f);
    auto* rect = flight.burst->GetGameObject().GetComponent<engine::RectTransform>();
    if (t >= 1 || !flight.target->GetGameObject().ActiveInHierarchy() || !rect) {
        state.burstElapsed = -1;
        flight.burst->GetGameObject().SetActive(false);
        return;
    }
    // Pops out of the counter, overshooting its size, and drifts down below it as it fades.
    const float pop = engine::Easing::Evaluate(engine::Ease::OutBack, std::min(1.0f, t * 3));
    rect->SetAnchoredPosition(state.burstAt + engine::Vector2{0, -40 - 40 * t});
    flight.burst->GetTransform().SetLocalScale({pop, pop, 1});
    const engine::Color color = flight.burst->GetColor();
    flight.burst->SetColor(color.WithAlpha(t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f));
}

} // namespace zoo
