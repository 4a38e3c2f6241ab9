#pragma once

#include "engine/math/Easing.h"

#include <cstdint>
#include <functional>

namespace engine {

// A running change of one float value over game time, made by TweenRunner (which keeps it going) and
// held by the caller through a std::shared_ptr. It waits for its delay, takes the value's current state
// as its start, then eases to its end value over its duration; at the end it sets the end value
// exactly and runs its completion callback once.
//
// It begins on the frame after it was made. It ends by itself when the object whose value it changes
// is destroyed (no callback then).
class Tween {
public:
    // Waiting for its delay or running; false once completed or killed.
    bool IsActive() const { return state == State::Waiting || state == State::Running; }
    bool IsCompleted() const { return state == State::Completed; }

    // Jumps to the end value and runs the completion callback, once; does nothing when not active.
    void Complete();
    // Stops where it is, without the callback.
    void Kill();

    // Before it starts; throws std::invalid_argument for a negative or non-finite delay.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease value);
    // Replaces the callback.
    Tween& OnComplete(std::function<void()> callback);

    float Delay() const { return delay; }
    float Duration() const { return duration; }
    float EndValue() const { return endValue; }
    Ease GetEase() const { return ease; }

    // The target of a tween: reading and writing the value, and whether its owner still lives.
    struct Target {
        std::function<float()> Get;
        std::function<void(float)> Set;
        std::function<bool()> IsAlive;
    };
    // Runs once handed to TweenRunner::Add. Throws std::invalid_argument for a negative or non-finite
    // duration, a non-finite end value or a target with a missing function.
    Tween(Target target, float endValue, float duration);

private:
    friend class TweenRunner;
    enum class State { Waiting, Running, Completed, Killed };

    // One frame of game time.
    void Advance(float seconds);
    void Finish();

    Target target;
    float endValue;
    float duration;
    float delay = 0;
    Ease ease = Ease::Linear;
    std::function<void()> onComplete;
    std::int64_t addedFrame = -1; // the runner's frame count when it was added
    State state = State::Waiting;
    double elapsed = 0; // since it began, delay included
    float startValue = 0;
};

} // namespace engine
