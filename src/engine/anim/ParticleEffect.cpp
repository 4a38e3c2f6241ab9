/*
 * Emits particles in bursts and at a steady rate, then moves, fades and removes them. Each
 * Simulate call first updates the live particles, then emits new ones, and finally checks whether
 * the effect is done. Two flags track progress: emitting means new particles may still appear,
 * while playing lasts until the final particle has died, unless Stop clears both.
 */
#include "engine/anim/ParticleEffect.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

namespace {
// Every effect draws from its own sequence, never from the game's shared source, so that sparkles
// cannot change what a seeded game does.
std::uint64_t nextSeed = 0x5eed;

} // namespace

// Returns the text of the first broken rule, or an empty string when all hold. The order matters
// for the message: LifetimeMax and SpeedMax are compared with minimums whose own rules come
// earlier. Requiring LifetimeMin above 0 also keeps the division by Lifetime in Simulate valid.
std::string ParticleEmitterSettings::Problem() const {
    const auto finite = [](float f) { return std::isfinite(f); };
    const std::pair<bool, const char*> rules[] = {
        {finite(Duration) && Duration >= 0, "Duration must be >= 0 seconds"},
        {Duration > 0 || RatePerSecond == 0, "continuous emission needs a Duration above 0"},
        {finite(RatePerSecond) && RatePerSecond >= 0, "RatePerSecond must be >= 0"},
        {Burst >= 0, "Burst must be >= 0"},
        {finite(LifetimeMin) && LifetimeMin > 0, "LifetimeMin must be above 0 seconds"},
        {finite(LifetimeMax) && LifetimeMax >= LifetimeMin, "LifetimeMax must be at least LifetimeMin"},
        {finite(SpeedMin) && SpeedMin >= 0, "SpeedMin must be >= 0"},
        {finite(SpeedMax) && SpeedMax >= SpeedMin, "SpeedMax must be at least SpeedMin"},
        {finite(SpreadDegrees) && SpreadDegrees >= 0 && SpreadDegrees <= 180,
         "SpreadDegrees must be between 0 and 180"},
        {finite(ShapeRadius) && ShapeRadius >= 0, "ShapeRadius must be >= 0"},
        {finite(Gravity), "Gravity must be a finite number"},
        {finite(StartSize) && StartSize >= 0, "StartSize must be >= 0"},
        {finite(EndSize) && EndSize >= 0, "EndSize must be >= 0"},
        {MaxParticles > 0, "MaxParticles must be above 0"},
    };
    for (const auto& [ok, problem] : rules) {
        if (!ok) {
            return problem;
        }
    }
    return {};
}

void ParticleEffect::SetSettings(const ParticleEmitterSettings& value) {
    // Checked before the assignment, so rejected settings leave the current ones in use.
    if (const std::string problem = value.Problem(); !problem.empty()) {
        throw std::invalid_argument("particle effect \"" + GetGameObject().Name() + "\": " + problem);
    }
    settings = value;
    // New particles are appended, so shrinking cuts the most recently emitted ones: with 100 alive
    // and a limit of 60, the last 40 go.
    if (static_cast<int>(particles.size()) > settings.MaxParticles) {
        particles.resize(static_cast<std::size_t>(settings.MaxParticles));
    }
}

ParticleEffect::ParticleEffect() : random(nextSeed++) {}

void ParticleEffect::Play() {
    // Tests emitting rather than playing, so a Play after emission has ended but while particles
    // still fly starts a new cycle and keeps the old particles.
    if (emitting) {
        return;
    }
    playing = true;
    emitting = true;
    cycleTime = 0;
    emitDebt = 0;
    Emit(settings.Burst);
}

// Particles already in flight live out their time. Because playing is cleared as well, Simulate
// will not call Finish for them, and the object is not deactivated.
void ParticleEffect::Stop() {
    playing = false;
    emitting = false;
}

void ParticleEffect::Clear() {
    particles.clear();
}

void ParticleEffect::Start() {
    started = true;
    if (settings.PlayOnEnable && !playing) {
        Play();
    }
}

void ParticleEffect::OnEnable() {
    // The first enable comes before the creator has set the settings; Start plays that one.
    if (started && settings.PlayOnEnable) {
        Play();
    }
}

// Both calls are needed: Stop alone would leave old particles frozen in the list, to show up again
// on the next enable.
void ParticleEffect::OnDisable() {
    Stop();
    Clear();
}

std::optional<double> ParticleEffect::SecondsToNextChange() const {
    return !settings.Looping && (emitting || !particles.empty()) ? std::optional<double>(0) : std::nullopt;
}

void ParticleEffect::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleEffect::Simulate(float seconds) {
    if (!(seconds > 0)) {
        return;
    }
    for (Particle& p : particles) {
        p.Age += seconds;
        // Velocity changes before position, so the new velocity already counts in this step. From
        // rest, gravity 10 and a step of 0.1 give a velocity of -1 and a move of -0.1.
        p.Velocity.y -= settings.Gravity * seconds;
        p.Position += p.Velocity * seconds;
        // Share of the lifetime used up, capped at 1. At age 0.5 of 2 it is 0.25, so a size going
        // from 1 to 0 stands at 0.75.
        const float life = std::min(1.0f, p.Age / p.Lifetime);
        p.Size = settings.StartSize + (settings.EndSize - settings.StartSize) * life;
        p.Tint = Color::Lerp(settings.StartColor, settings.EndColor, life);
    }
    // Runs before emission, so particles born in this step are neither aged nor moved until the
    // next call.
    std::erase_if(particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

    if (emitting) {
        float remaining = seconds;
        // Walk through cycle ends inside this step so that bursts and the end of emission land on time.
        while (remaining > 0 && emitting) {
            const float untilCycleEnd = settings.Duration - cycleTime;
            const float step = std::min(remaining, untilCycleEnd);
            emitDebt += settings.RatePerSecond * step;
            // Only whole particles are emitted and the fraction is carried over. At 10 a second
            // and steps of 0.016 s the debt grows by 0.16; the seventh step reaches 1.12, emits
            // one and keeps 0.12.
            const int count = static_cast<int>(emitDebt);
            emitDebt -= static_cast<float>(count);
            Emit(count);
            cycleTime += step;
            remaining -= step;
            if (cycleTime >= settings.Duration) {
                // With a duration of 1, a cycle time of 0.9 and a step of 0.25, the first 0.1 ends
                // the cycle and fires the burst, and the other 0.15 runs in the new cycle. A zero
                // duration must not loop: each pass would consume no time and the while loop would
                // never end.
                if (settings.Looping && settings.Duration > 0) {
                    cycleTime = 0;
                    Emit(settings.Burst);
                } else {
                    emitting = false;
                }
            }
        }
    }
    // A burst with zero duration stops emitting in its first step but gets here only once its last
    // particle has died.
    if (playing && !emitting && particles.empty()) {
        Finish();
    }
}

// Places new particles in world space from the object's current position and rotation, so they do
// not follow the object later. Its scale is not used.
void ParticleEffect::Emit(int count) {
    if (count <= 0) {
        return;
    }
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Quaternion rotation = t.Rotation();
    const float spread = settings.SpreadDegrees * std::numbers::pi_v<float> / 180;
    // Particles over the limit are dropped, not postponed, since the caller has already taken them
    // off the debt.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < settings.MaxParticles; ++i) {
        // A direction inside the cone around local up, uniform over the cap's surface.
        const float cosMax = std::cos(spread);
        // For a spread of 90 degrees cosMax is 0, and a random value of 0.5 gives a cosine of 0.5,
        // which is 60 degrees away from up.
        const float cosTheta = 1 - random.Value() * (1 - cosMax);
        // Rounding can push the difference slightly below zero, and its square root would then be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = random.Value() * 2 * std::numbers::pi_v<float>;
        const Vector3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        // The square root spreads points evenly over the disc's area. A random value of 0.25 gives
        // half the radius, and the disc inside that holds a quarter of the area.
        const float radius = settings.ShapeRadius * std::sqrt(random.Value());
        const float angle = random.Value() * 2 * std::numbers::pi_v<float>;
        const Vector3 offset{radius * std::cos(angle), 0, radius * std::sin(angle)};

        Particle p;
        p.Position = origin + rotation * offset;
        p.Velocity = rotation * local * random.Range(settings.SpeedMin, settings.SpeedMax);
        p.Lifetime = random.Range(settings.LifetimeMin, settings.LifetimeMax);
        p.Size = settings.StartSize;
        p.Tint = settings.StartColor;
        particles.push_back(p);
    }
}

void ParticleEffect::Finish() {
    // Cleared before the object is switched off, so the effect already counts as finished to
    // anything that reacts to SetActive.
    playing = false;
    if (settings.DeactivateWhenDone) {
        GetGameObject().SetActive(false);
    }
}

} // namespace engine
