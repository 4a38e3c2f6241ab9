#pragma once

#include "engine/Vector3.h"
#include "render/DrawList.h"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class Scene;
} // namespace engine

namespace render {

// Projects the scene's flat-coloured meshes and particles through one camera on the CPU, lights
// them with one sun, and sorts them back to front (painter's order: the shapes are small and
// convex, so per-triangle sorting is good enough and needs no depth buffer).
class WorldPass {
public:
    // Appends the camera's view to `out`, into a target of the camera's pixel size.
    void Build(const engine::Scene& scene, const engine::Camera& camera, DrawList& out);

private:
    struct Projected {
        Vertex a, b, c;
        int order;
        float depth;
    };
    struct SortKey {
        int order;
        float depth;
        std::uint32_t index;
    };
    // Keeps the triangle unless it lies wholly outside the width x height target.
    void Add(const Projected& triangle, float width, float height);

    std::vector<Projected> triangles; // reused between frames
    std::vector<SortKey> order;       // likewise
    std::vector<engine::Vector3> worldPoints, viewPoints;
    std::vector<Vertex> screenPoints;
};

} // namespace render
