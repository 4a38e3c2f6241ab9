#pragma once

#include <cstdint>

namespace engine {

// The game's one random source: PCG32 (XSH-RR output of a 64-bit LCG, O'Neill 2014), chosen because it
// is small, fast and gives the same sequence for a seed on every compiler and platform.
class Random {
public:
    // Selects the LCG increment; this value makes the increment 0xda3e39cb94b95bdb.
    static constexpr std::uint64_t DefaultStream = 0x6d1f1ce5ca5cadedULL;

    // Seeded from the device's entropy source: runs differ unless Seed is called.
    Random();
    explicit Random(std::uint64_t seed, std::uint64_t stream = DefaultStream);

    // The process-wide source the game draws from.
    static Random& Shared();

    // Restarts the sequence; the same seed and stream always give the same draws.
    void Seed(std::uint64_t seed, std::uint64_t stream = DefaultStream);

    // The next raw 32-bit output of the generator.
    std::uint32_t NextUInt32();
    // Uniform in minInclusive ... maxExclusive - 1; returns minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform between min and max with both ends included (either order).
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included: a multiple of 2^-24.
    float Value();

private:
    // Uniform in 0 ... bound - 1 without modulo bias; bound must be above 0.
    std::uint32_t NextBelow(std::uint32_t bound);

    std::uint64_t state = 0;
    std::uint64_t increment = 0;
};

} // namespace engine
