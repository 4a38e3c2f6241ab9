#pragma once

#include "engine/base/Random.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One live particle, in world space. The renderer draws it as a camera-facing square of Size
// world units in Color, on the effect's object's layer.
struct Particle {
    Vector3 Position;
    Vector3 Velocity;
    float Age = 0;
    float Lifetime = 1;
    float Size = 0.1f;
    Color Tint = Color::White();
};

// How an effect emits. Particles leave the object's world position (within ShapeRadius of it) in a
// cone of SpreadDegrees around the object's up axis.
struct ParticleEmitterSettings {
    float Duration = 1;       // seconds of one emission cycle
    bool Looping = true;      // a new cycle starts when one ends; otherwise emission stops
    float RatePerSecond = 10; // continuous emission during a cycle
    int Burst = 0;            // particles emitted at once at the start of every cycle
    float LifetimeMin = 1;    // seconds, drawn uniformly per particle
    float LifetimeMax = 1;
    float SpeedMin = 1; // world units per second, drawn uniformly per particle
    float SpeedMax = 1;
    float SpreadDegrees = 25; // half-angle of the emission cone; 180 emits in every direction
    float ShapeRadius = 0;    // particles start within this distance of the object
    float Gravity = 0;        // downward acceleration, world units per second squared
    float StartSize = 0.1f;   // size over life runs linearly from StartSize to EndSize
    float EndSize = 0.1f;
    Color StartColor = Color::White(); // colour over life runs linearly from StartColor to EndColor
    Color EndColor = Color::White();
    int MaxParticles = 200;          // emission pauses while this many are alive
    bool PlayOnEnable = true;        // play whenever the object becomes active (and on its first start)
    bool DeactivateWhenDone = false; // switch the object off once a finished effect has no particles left

    // The first field out of range, in words, or empty when the settings can be played.
    std::string Problem() const;
};

// A small CPU particle system. Play starts emitting (from the start of a cycle); Stop ends emission and
// lets the particles alive finish their lives; Clear removes them. It simulates in Update by the frame
// time. Disabling the object stops it and clears its particles.
class ParticleEffect : public Component {
public:
    ParticleEffect();

    const ParticleEmitterSettings& Settings() const { return settings; }
    // Throws std::invalid_argument naming the first bad field (negative times, min above max,
    // a duration of 0 with continuous emission, no MaxParticles, ...).
    void SetSettings(const ParticleEmitterSettings& value);

    // Starts a cycle (with its burst); does nothing while already emitting.
    void Play();
    void Stop();
    void Clear();
    // True from Play until Stop, or until a non-looping effect has emitted everything and its last
    // particle has died.
    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }

    const std::vector<Particle>& Particles() const { return particles; }
    // Advances the simulation; Update calls it with the frame time. Negative time is ignored.
    void Simulate(float seconds);
    // Makes the spread of particles repeatable (every effect otherwise gets its own fixed seed).
    void SetSeed(std::uint64_t seed) { random.Seed(seed); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // While a single cycle emits or its particles live; a looping effect is ambient.
    std::optional<double> SecondsToNextChange() const override;

private:
    void Emit(int count);
    void Finish();

    ParticleEmitterSettings settings;
    std::vector<Particle> particles;
    Random random;
    bool playing = false;
    bool emitting = false;
    bool started = false;
    float cycleTime = 0;
    float emitDebt = 0;
};

} // namespace engine
