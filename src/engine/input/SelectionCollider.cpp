/*
 * Intersects a world-space ray with a box or sphere placed by its object's transform, giving the
 * distance to the point of entry. The sphere is solved in world space as a quadratic, whereas the
 * box is solved by carrying the ray into the box's local space and clipping it against three pairs
 * of planes. SetSize and SetRadius reject bad dimensions before storing them, so the ray test can
 * count on non-negative extents.
 */
#include "engine/input/SelectionCollider.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

void SelectionCollider::SetSize(Vector3 value) {
    // The negated comparison also rejects NaN, which fails every >=. Zero is accepted.
    if (!(value.x >= 0 && value.y >= 0 && value.z >= 0)) {
        throw std::invalid_argument("selection collider \"" + GetGameObject().Name() +
                                    "\": box size must not be negative");
    }
    size = value;
}

void SelectionCollider::SetRadius(float value) {
    if (!(value >= 0)) {
        throw std::invalid_argument("selection collider \"" + GetGameObject().Name() +
                                    "\": sphere radius must not be negative, got " + std::to_string(value));
    }
    radius = value;
}

std::optional<float> SelectionCollider::Raycast(const Ray& ray) const {
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    if (shape == ColliderShape::Sphere) {
        const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        // A scale of (1, -3, 2) with radius 0.5 gives r = 1.5; abs keeps a mirrored object from
        // producing a negative radius.
        const float r = radius * largest;
        const Vector3 toOrigin = ray.Origin - t.TransformPoint(center);
        const float a = Vector3::Dot(ray.Direction, ray.Direction);
        const float b = Vector3::Dot(toOrigin, ray.Direction);
        const float c = Vector3::Dot(toOrigin, toOrigin) - r * r;
        if (c < 0 || a <= 0) {
            return std::nullopt; // starts inside, or no direction
        }
        // b is half the usual linear coefficient, so the factors 4 and 2 cancel. Starting 5 units
        // before the centre of a unit sphere: a = 1, b = -5, c = 24, discriminant 1, distance 4.
        const float discriminant = b * b - a * c;
        if (discriminant < 0) {
            return std::nullopt;
        }
        const float distance = (-b - std::sqrt(discriminant)) / a;
        // The smaller root is the entry point; it is negative when the sphere lies behind the
        // origin.
        return distance >= 0 ? std::optional<float>(distance) : std::nullopt;
    }

    if (std::abs(scale.x) < 1e-9f || std::abs(scale.y) < 1e-9f || std::abs(scale.z) < 1e-9f) {
        return std::nullopt;
    }
    // In the box's own space the ray stays a straight line with the same parameter, so the slab test
    // there gives world distances along the (unit) world direction.
    const Quaternion inverse = t.Rotation().Inverse();
    const Vector3 rawOrigin = inverse * (ray.Origin - t.Position());
    const Vector3 rawDirection = inverse * ray.Direction;
    // Position, rotation and scale are undone in the reverse of the order that places the box. The
    // direction must stay unnormalised here, or the result would no longer be a world distance.
    const float origin[3] = {rawOrigin.x / scale.x, rawOrigin.y / scale.y, rawOrigin.z / scale.z};
    const float direction[3] = {rawDirection.x / scale.x, rawDirection.y / scale.y, rawDirection.z / scale.z};
    const float low[3] = {center.x - size.x / 2, center.y - size.y / 2, center.z - size.z / 2};
    const float high[3] = {center.x + size.x / 2, center.y + size.y / 2, center.z + size.z / 2};
    float enter = -INFINITY;
    float exit = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of planes: the ray is between them along its whole length or not
        // at all, and dividing would be meaningless.
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float near = (low[axis] - origin[axis]) / direction[axis];
        float far = (high[axis] - origin[axis]) / direction[axis];
        if (near > far) {
            std::swap(near, far);
        }
        // The ray is in the box only while it is between all three pairs, so the latest entry and
        // earliest exit count. Spans 2..6 and 3..9 leave 3..6; a third of 7..9 makes it a miss.
        enter = std::max(enter, near);
        exit = std::min(exit, far);
    }
    if (enter > exit || enter < 0) {
        return std::nullopt; // a miss, or the ray starts inside or beyond the box
    }
    return enter;
}

} // namespace engine
