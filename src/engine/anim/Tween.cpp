/*
 * Moves one float from its current value to an end value through getter, setter and liveness
 * functions. The constructor and SetDelay reject bad numbers, then each Advance adds frame time to
 * one clock that covers delay and duration together, taking the state from Waiting through Running
 * to Completed. Advance and Complete both end through Finish; a dead target or Kill ends the tween
 * without its callback.
 */
#include "engine/anim/Tween.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

namespace {
// Frame times summed as floats fall a hair short of round durations.
constexpr double Slack = 1e-6;
} // namespace

Tween::Tween(Target target, float endValue, float duration)
    : target(std::move(target)), endValue(endValue), duration(duration) {
    // The negated comparison also rejects NaN, which compares false with everything.
    if (!(duration >= 0) || !std::isfinite(duration)) {
        throw std::invalid_argument("tween: duration " + std::to_string(duration) + " is not 0 or more");
    }
    if (!std::isfinite(endValue)) {
        throw std::invalid_argument("tween: end value is not finite");
    }
    if (!this->target.Get || !this->target.Set || !this->target.IsAlive) {
        throw std::invalid_argument("tween: the target needs a getter, a setter and a liveness check");
    }
}

Tween& Tween::SetDelay(float seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        throw std::invalid_argument("tween: delay " + std::to_string(seconds) + " is not 0 or more");
    }
    delay = seconds;
    return *this;
}

Tween& Tween::SetEase(Ease value) {
    ease = value;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete = std::move(callback);
    return *this;
}

void Tween::Complete() {
    if (!IsActive()) {
        return;
    }
    if (!target.IsAlive()) {
        state = State::Killed;
        return;
    }
    target.Set(endValue);
    Finish();
}

void Tween::Kill() {
    if (IsActive()) {
        state = State::Killed;
    }
}

void Tween::Finish() {
    // Marked first, so a callback that completes or kills this tween again does nothing.
    state = State::Completed;
    if (onComplete) {
        // Runs a copy, so a callback that calls OnComplete does not replace the function while it
        // is executing.
        const auto callback = onComplete;
        callback();
    }
}

void Tween::Advance(float seconds) {
    if (!IsActive()) {
        return;
    }
    if (!target.IsAlive()) {
        state = State::Killed;
        return;
    }
    elapsed += seconds;
    if (state == State::Waiting) {
        if (elapsed + Slack < delay) {
            return;
        }
        state = State::Running;
        // Read only when the delay is over, so changes made to the value while waiting are
        // respected.
        startValue = target.Get();
    }
    // With delay 0.5 and duration 2, elapsed 1.5 gives t = 0.5. A duration of 0 goes straight to
    // the end without dividing.
    const double t = duration > 0 ? (elapsed - delay) / duration : 1.0;
    if (t + Slack >= 1) {
        target.Set(endValue);
        Finish();
        return;
    }
    target.Set(startValue + (endValue - startValue) * Easing::Evaluate(ease, static_cast<float>(t)));
}

} // namespace engine
