#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "render/ChangedAreas.h"
#include "render/DrawList.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Mesh;
class MeshRenderer;
class Scene;
} // namespace engine

namespace render {

// Projects the scene's flat-coloured meshes and particles through one camera on the CPU, lights
// them with one sun, and sorts them back to front (painter's order: the shapes are small and
// convex, so per-triangle sorting is good enough and needs no depth buffer).
//
// Most of the world stands still from one frame to the next, so each camera keeps every renderer's
// projected triangles and the sorted order of them all: a frame projects only the renderers whose
// inputs changed and merges their triangles into the kept order, and a renderer whose bounds lie
// outside the view is never projected.
class WorldPass {
public:
    // Appends the camera's view to `out`, into a target of the camera's pixel size. With `changes`,
    // adds where the view differs from this camera's view of the build before.
    void Build(const engine::Scene& scene, const engine::Camera& camera, DrawList& out,
               ChangedAreas* changes = nullptr);

private:
    struct Projected {
        Vertex a, b, c;
        int order;
        float depth;
    };
    // Everything a renderer's triangles are made from: equal inputs project to equal triangles.
    struct RendererInputs {
        const engine::Mesh* mesh = nullptr;
        engine::Matrix4x4 world;
        engine::Color color;
        int order = 0;

        friend bool operator==(const RendererInputs&, const RendererInputs&) = default;
    };
    struct CachedRenderer {
        RendererInputs inputs;
        std::vector<Projected> triangles;
        PixelBox bounds;            // of the triangles
        std::uint32_t sequence = 0; // its place among this frame's renderers
        std::uint64_t frame = 0;    // the last frame that drew it
        bool changed = false;       // projected again this frame
    };
    // Ties in depth keep the order of submission (renderers in scene order, then their triangles,
    // then particles), so a frame draws the same whatever the sort does with equal keys.
    struct SortKey {
        int order;
        float depth;
        std::uint32_t sequence;
        std::uint32_t index;
        const CachedRenderer* owner; // nullptr: a particle of this frame's `particles`

        // Drawn before: lower orders first, then the farther, then in order of submission.
        friend bool operator<(const SortKey& x, const SortKey& y) {
            if (x.order != y.order) {
                return x.order < y.order;
            }
            if (x.depth != y.depth) {
                return x.depth > y.depth;
            }
            return x.sequence != y.sequence ? x.sequence < y.sequence : x.index < y.index;
        }
    };
    struct CameraInputs {
        engine::Matrix4x4 view;
        engine::Matrix4x4 projection;
        float width = 0;
        float height = 0;
        float nearPlane = 0;
        engine::Vector3 eye;

        friend bool operator==(const CameraInputs&, const CameraInputs&) = default;
    };
    struct CameraCache {
        CameraInputs inputs;
        std::unordered_map<const engine::MeshRenderer*, CachedRenderer> renderers;
        std::vector<SortKey> sorted; // every kept triangle, in drawing order
        PixelBox particleBounds;     // of the particles of the build before
        std::uint64_t frame = 0;
    };

    // Keeps the triangle unless it lies wholly outside the width x height target.
    static void Add(std::vector<Projected>& into, const Projected& triangle, float width, float height);
    void Project(const CameraInputs& camera, const RendererInputs& inputs, std::vector<Projected>& into);
    // Brings the kept order up to this frame: drops the triangles of renderers that changed or left and
    // merges in those projected again.
    void Resort(CameraCache& cache, ChangedAreas& changes);

    std::unordered_map<const engine::Camera*, CameraCache> cameras;
    std::vector<Projected> particles; // reused between frames
    std::vector<SortKey> fresh, merged, particleKeys;
    ChangedAreas unused; // where the changes go when nobody asks for them
    std::vector<engine::Vector3> worldPoints, viewPoints;
    std::vector<Vertex> screenPoints;
};

} // namespace render
