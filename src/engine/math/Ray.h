#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// A half-line in world space. Direction is unit length when made by a camera.
struct Ray {
    Vector3 Origin;
    Vector3 Direction = Vector3::Forward();

    constexpr Ray() = default;
    constexpr Ray(Vector3 origin, Vector3 direction) : Origin(origin), Direction(direction) {}

    constexpr Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

} // namespace engine
