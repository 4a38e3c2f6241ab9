/*
 * Drives an object's local position, scale or rotation as a function of the time played. Play
 * saves the rest pose, Update passes the frame time to Advance, and Apply computes each pose from
 * the saved one rather than from the last frame, so errors do not build up. hasRestPose tells
 * whether a saved pose is held: Play sets it, and RestorePose puts the pose back and clears it.
 */
#include "engine/anim/FeedbackEffect.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace engine {

void FeedbackEffect::SetFrequency(float value) {
    // The negated comparison catches NaN and negative values, isfinite catches infinity. The old
    // frequency stays in place when this throws.
    if (!(value >= 0) || !std::isfinite(value)) {
        throw std::invalid_argument("feedback effect \"" + GetGameObject().Name() +
                                    "\": frequency must be >= 0 cycles a second, got " +
                                    std::to_string(value));
    }
    frequency = value;
}

void FeedbackEffect::SetDuration(float value) {
    if (!(value >= 0) || !std::isfinite(value)) {
        throw std::invalid_argument("feedback effect \"" + GetGameObject().Name() +
                                    "\": duration must be >= 0 seconds, got " + std::to_string(value));
    }
    duration = value;
}

void FeedbackEffect::Play() {
    // Saved only when none is held. After Stop, or during a play, the object may be displaced, and
    // saving that placement would shift its rest pose with each Play.
    if (!hasRestPose) {
        const Transform& t = GetTransform();
        restPosition = t.LocalPosition();
        restRotation = t.LocalRotation();
        restScale = t.LocalScale();
        hasRestPose = true;
    }
    playing = true;
    elapsed = 0;
    Apply();
}

// Keeps the elapsed time and the saved rest pose, so a later Play starts at time zero around the
// same rest pose.
void FeedbackEffect::Stop() {
    playing = false;
}

void FeedbackEffect::Reset() {
    playing = false;
    elapsed = 0;
    RestorePose();
}

// Restores all three parts although a motion changes only one, which also covers a motion switched
// halfway through a play.
void FeedbackEffect::RestorePose() {
    if (!hasRestPose) {
        return;
    }
    Transform& t = GetTransform();
    t.SetLocalPosition(restPosition);
    t.SetLocalRotation(restRotation);
    t.SetLocalScale(restScale);
    hasRestPose = false;
}

void FeedbackEffect::Advance(float seconds) {
    if (!playing || !(seconds > 0)) {
        return;
    }
    elapsed += seconds;
    // With a duration of 1, an elapsed time of 0.98 and a step of 0.05 give 1.03, which is cut
    // back to 1. Returning here matters, as Apply would displace the restored object again.
    if (!looping && elapsed >= duration) {
        elapsed = duration;
        playing = false;
        RestorePose();
        return;
    }
    Apply();
}

void FeedbackEffect::Apply() {
    Transform& t = GetTransform();
    // With the default frequency of 1, 0.25 s gives a phase of pi/2, so Bob stands at its full
    // amplitude of 0.25 along the axis.
    const float phase = 2 * std::numbers::pi_v<float> * frequency * elapsed;
    switch (motion) {
    case FeedbackMotion::Bob:
        t.SetLocalPosition(restPosition + axis * (amplitude * std::sin(phase)));
        break;
    case FeedbackMotion::Pulse:
        // The bracket runs from 0 to 1 and back, so an amplitude of 0.25 scales between 1 and 1.25
        // and never below rest size.
        t.SetLocalScale(restScale * (1 + amplitude * (0.5f - 0.5f * std::cos(phase))));
        break;
    case FeedbackMotion::Spin:
        t.SetLocalRotation(
            (restRotation * Quaternion::AngleAxis(360 * frequency * elapsed, axis)).Normalized());
        break;
    case FeedbackMotion::Shake: {
        // Three unrelated rates give a jitter that never settles into a visible pattern, yet repeats
        // exactly for the same elapsed time (tests and replays see the same pose).
        const Vector3 wobble{std::sin(phase), std::sin(phase * 1.618f + 1), std::sin(phase * 2.414f + 2)};
        t.SetLocalPosition(restPosition + Vector3::Scale(axis, wobble) * amplitude);
        break;
    }
    }
}

void FeedbackEffect::Start() {
    started = true;
    // Skips an effect that other code has already started, which would otherwise jump back to time
    // zero.
    if (playOnEnable && !playing) {
        Play();
    }
}

void FeedbackEffect::OnEnable() {
    // The first enable comes before the creator has placed the object; Start plays that one.
    if (started && playOnEnable) {
        Play();
    }
}

void FeedbackEffect::OnDisable() {
    Reset();
}

std::optional<double> FeedbackEffect::SecondsToNextChange() const {
    return playing && !looping ? std::optional<double>(0) : std::nullopt;
}

void FeedbackEffect::Update() {
    Advance(Time::DeltaTime());
}

} // namespace engine
