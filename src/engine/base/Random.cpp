#include "engine/base/Random.h"

#include <algorithm>
#include <random>

namespace engine {

namespace {

constexpr std::uint64_t Multiplier = 6364136223846793005ULL;
constexpr std::uint32_t UnitSteps = 1U << 24; // float has 24 significant bits: every k / 2^24 is exact

std::uint64_t EntropySeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

} // namespace

Random::Random() : Random(EntropySeed()) {}

Random::Random(std::uint64_t seed, std::uint64_t stream) {
    Seed(seed, stream);
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

void Random::Seed(std::uint64_t seed, std::uint64_t stream) {
    // The reference seeding: pick the stream, step, mix in the seed, step again.
    state = 0;
    increment = (stream << 1) | 1U;
    NextUInt32();
    state += seed;
    NextUInt32();
}

std::uint32_t Random::NextUInt32() {
    const std::uint64_t old = state;
    state = old * Multiplier + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((0U - rotation) & 31U));
}

std::uint32_t Random::NextBelow(std::uint32_t bound) {
    // Draws below 2^32 mod bound are rejected so every remainder is equally likely.
    const std::uint32_t threshold = (0U - bound) % bound;
    for (;;) {
        const std::uint32_t r = NextUInt32();
        if (r >= threshold) {
            return r % bound;
        }
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(NextBelow(span)));
}

float Random::Value() {
    return static_cast<float>(NextBelow(UnitSteps + 1)) / static_cast<float>(UnitSteps);
}

float Random::Range(float min, float max) {
    const float t = Value();
    // The ends are returned as given so both are reachable exactly; in between, double arithmetic and a
    // clamp keep rounding from stepping outside.
    if (t == 0.0F) {
        return min;
    }
    if (t == 1.0F) {
        return max;
    }
    const auto r = static_cast<float>(min + (static_cast<double>(max) - min) * t);
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

} // namespace engine
