#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// The motion a feedback plays on its object's local transform.
enum class FeedbackMotion {
    Bob,   // position moves by Axis * Amplitude * sin(2 pi Frequency t)
    Pulse, // scale grows to (1 + Amplitude) times its rest size and back, Frequency times a second
    Spin,  // turns about Axis, Frequency turns a second
    Shake, // position jitters by up to Amplitude along each axis of Axis, Frequency times a second
};

// A timed property animation of its object, such as a bobbing mark or a pulsing button. Play starts it
// from its rest pose (the local placement when it was played from rest); it runs for Duration seconds
// (forever when Looping) and ends back at rest. Stop halts it where it is; Reset stops it and puts the
// object back at rest, so the next Play takes the rest pose afresh. Switching the object off resets it.
class FeedbackEffect : public Component {
public:
    FeedbackMotion Motion() const { return motion; }
    void SetMotion(FeedbackMotion value) { motion = value; }
    Vector3 Axis() const { return axis; }
    void SetAxis(Vector3 value) { axis = value; }
    float Amplitude() const { return amplitude; }
    void SetAmplitude(float value) { amplitude = value; }
    // Cycles a second; throws std::invalid_argument when negative.
    float Frequency() const { return frequency; }
    void SetFrequency(float value);
    // Seconds; throws std::invalid_argument when negative.
    float Duration() const { return duration; }
    void SetDuration(float value);
    bool IsLooping() const { return looping; }
    void SetLooping(bool value) { looping = value; }
    // Play whenever the object becomes active (and on its first start).
    bool PlaysOnEnable() const { return playOnEnable; }
    void SetPlayOnEnable(bool value) { playOnEnable = value; }

    // From rest, or over again from the start when already playing.
    void Play();
    void Stop();
    void Reset();
    bool IsPlaying() const { return playing; }
    // Seconds played since the last Play from rest.
    float Elapsed() const { return elapsed; }

    // Moves the effect on; Update calls it with the frame time.
    void Advance(float seconds);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // While a single play runs; a looping one is ambient and wants no full rate.
    std::optional<double> SecondsToNextChange() const override;

private:
    void Apply();
    void RestorePose();

    FeedbackMotion motion = FeedbackMotion::Bob;
    Vector3 axis = Vector3::Up();
    float amplitude = 0.25f;
    float frequency = 1;
    float duration = 1;
    bool looping = true;
    bool playOnEnable = false;

    bool playing = false;
    bool started = false;
    bool hasRestPose = false;
    float elapsed = 0;
    Vector3 restPosition;
    Quaternion restRotation;
    Vector3 restScale = Vector3::One();
};

} // namespace engine
