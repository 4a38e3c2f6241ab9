#pragma once

namespace engine {

// A homogeneous point as a projection produces it: divide x, y, z by w to get normalised device coordinates.
struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    friend constexpr bool operator==(Vector4 a, Vector4 b) = default;
};

} // namespace engine
