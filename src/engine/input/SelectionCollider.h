#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <optional>

namespace engine {

enum class ColliderShape { Box, Sphere };

// A shape that touches can hit, placed by its object's transform: a box turns and scales with the
// object; a sphere's radius scales by the largest axis of the object's scale. The Selectable it
// belongs to is on its object or the nearest parent that has one.
class SelectionCollider : public Component {
public:
    ColliderShape Shape() const { return shape; }
    void SetShape(ColliderShape value) { shape = value; }
    // Centre in the object's local space.
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value) { center = value; }
    // Box edge lengths in local space; throws std::invalid_argument for a negative component.
    Vector3 Size() const { return size; }
    void SetSize(Vector3 value);
    // Sphere radius in local space; throws std::invalid_argument when negative.
    float Radius() const { return radius; }
    void SetRadius(float value);

    // World distance along the ray to where it enters the shape; nullopt when it misses or starts
    // inside (a camera inside a large collider must still reach what lies beyond it).
    std::optional<float> Raycast(const Ray& ray) const;

private:
    ColliderShape shape = ColliderShape::Box;
    Vector3 center;
    Vector3 size = Vector3::One();
    float radius = 0.5f;
};

} // namespace engine
