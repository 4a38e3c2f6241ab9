#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// The simple solids the world is modelled from. Each has unit size around its local origin:
//   Box       1 x 1 x 1 cube
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1 along Y, capped
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Capsule   diameter 1, height 2 along Y (hemispherical ends)
//   Wedge     1 x 1 x 1 ramp: full height at z = -0.5, falling to nothing at z = +0.5
//   Plane     1 x 1 in XZ, facing +Y (ground)
//   Quad      1 x 1 in XY, facing -Z (towards a camera that looks along +Z at it)
enum class PrimitiveShape { Box, Sphere, Cylinder, Cone, Capsule, Wedge, Plane, Quad };

// Triangles of one primitive in its local space, for the renderer to transform and project.
// Vertices are shared only where the surface is smooth; hard edges repeat them with their own normals.
// Every triangle is wound so that Cross(b - a, c - a) points outwards (along its face normal).
class Mesh {
public:
    std::vector<Vector3> Positions;
    // Unit normals, one per position.
    std::vector<Vector3> Normals;
    // Three indices into Positions per triangle.
    std::vector<std::uint32_t> Indices;
    // Axis-aligned bounds of Positions.
    Vector3 BoundsMin;
    Vector3 BoundsMax;

    std::size_t TriangleCount() const { return Indices.size() / 3; }

    // The shared geometry of a shape, built on first use and kept for the program's life.
    static const Mesh& Primitive(PrimitiveShape shape);
    // Builds a shape with a number of segments around curved surfaces (at least 3; the shared meshes
    // use 16). Throws std::invalid_argument below 3.
    static Mesh Build(PrimitiveShape shape, int segments);

    // "Box", "Sphere", ... as content names them (case sensitive); nullopt for an unknown name.
    static std::optional<PrimitiveShape> ShapeFromName(std::string_view name);
    static std::string_view ShapeName(PrimitiveShape shape);
};

} // namespace engine
