/*
 * Turns what one camera sees into flat, screen-space triangles. Build moves mesh points from world
 * to view to screen space, drops triangles that face away or reach in front of the near plane, and
 * shades the rest; particles follow as unlit diamonds. Both go through Add, which discards those
 * beside the target, into one list that is then sorted and handed to the draw list. The member
 * vectors are scratch space overwritten by each call, so one object can't run two builds at once.
 */
#include "render/WorldPass.h"

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleEffect.h"
#include "engine/Scene.h"

#include <algorithm>

namespace render {

namespace {
// Points from the scene towards the sun, since Shade brightens normals that lie along it.
const engine::Vector3 SunDirection = engine::Vector3(0.35f, 1.0f, -0.45f).Normalized();

// Brightness runs from 0.62 for faces turned from the sun to 1 for faces square to it; a dot
// product of 0.5 gives 0.81. The normal must have unit length, or the result leaves that range.
// Alpha is untouched.
engine::Color Shade(engine::Color base, engine::Vector3 normal) {
    const float light = std::max(0.0f, engine::Vector3::Dot(normal, SunDirection));
    const float k = 0.62f + 0.38f * light;
    return {base.r * k, base.g * k, base.b * k, base.a};
}
} // namespace

void WorldPass::Build(const engine::Scene& scene, const engine::Camera& camera, DrawList& out) {
    triangles.clear();
    const engine::Matrix4x4 view = camera.ViewMatrix();
    const engine::Matrix4x4 projection = camera.ProjectionMatrix();
    const float width = static_cast<float>(camera.PixelWidth());
    const float height = static_cast<float>(camera.PixelHeight());
    const float nearPlane = camera.NearClipPlane();
    const engine::Vector3 eye = camera.GetTransform().Position();

    // Maps -1..1 to pixels and turns y downwards: on an 800 x 600 target, (0.5, 0.5) lands at
    // (600, 150). Callers first check the depth against the near plane.
    auto toScreen = [&](engine::Vector3 viewPoint, engine::Color color) {
        const engine::Vector3 ndc = projection.MultiplyPoint(viewPoint);
        return Vertex{(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height, color};
    };

    for (const engine::MeshRenderer* renderer : scene.FindObjectsOfType<engine::MeshRenderer>()) {
        if (!renderer->IsEnabled() || !camera.Renders(renderer->Layer())) {
            continue;
        }
        const engine::Mesh& mesh = renderer->GetMesh();
        const engine::Matrix4x4 world = renderer->WorldMatrix();
        const engine::Color color = renderer->GetColor();
        // Each corner is shared by several triangles: transform and project the mesh's points once.
        worldPoints.resize(mesh.Positions.size());
        viewPoints.resize(mesh.Positions.size());
        screenPoints.resize(mesh.Positions.size());
        for (std::size_t p = 0; p < mesh.Positions.size(); ++p) {
            worldPoints[p] = world.MultiplyPoint3x4(mesh.Positions[p]);
            viewPoints[p] = view.MultiplyPoint3x4(worldPoints[p]);
            // A point in front of the near plane leaves its screenPoints entry stale, perhaps from
            // the previous mesh. The corner test below must therefore stay, as it skips every
            // triangle that would read one.
            if (viewPoints[p].z >= nearPlane) {
                screenPoints[p] = toScreen(viewPoints[p], color);
            }
        }
        for (std::size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
            const auto ia = mesh.Indices[i];
            const auto ib = mesh.Indices[i + 1];
            const auto ic = mesh.Indices[i + 2];
            const engine::Vector3 wa = worldPoints[ia];
            const engine::Vector3 wb = worldPoints[ib];
            const engine::Vector3 wc = worldPoints[ic];
            const engine::Vector3 across = engine::Vector3::Cross(wb - wa, wc - wa);
            // The cross product is the unnormalised face normal, so the winding of the indices
            // decides which side shows. A product of 0 means the face is seen edge-on.
            if (engine::Vector3::Dot(across, wa - eye) >= 0) {
                continue; // facing away
            }
            // Guards the normalisation below against slivers too thin to give a usable direction.
            if (across.Magnitude() <= 1e-12f) {
                continue; // no area
            }
            const engine::Vector3 normal = across.Normalized();
            const engine::Vector3 va = viewPoints[ia];
            const engine::Vector3 vb = viewPoints[ib];
            const engine::Vector3 vc = viewPoints[ic];
            // No clipping is done: one corner in front of the near plane drops the whole triangle.
            if (va.z < nearPlane || vb.z < nearPlane || vc.z < nearPlane) {
                continue;
            }
            const engine::Color shaded = Shade(color, normal);
            // The sort uses the mean depth of the corners, so depths 4, 5 and 9 count as 6.
            Projected triangle{screenPoints[ia], screenPoints[ib], screenPoints[ic], renderer->SortingOrder(),
                               (va.z + vb.z + vc.z) / 3.0f};
            triangle.a.color = triangle.b.color = triangle.c.color = shaded;
            Add(triangle, width, height);
        }
    }

    // Particles as small camera-facing diamonds.
    for (const engine::ParticleEffect* effect : scene.FindObjectsOfType<engine::ParticleEffect>()) {
        if (!effect->IsEnabled() || !camera.Renders(effect->GetGameObject().Layer())) {
            continue;
        }
        for (const engine::Particle& p : effect->Particles()) {
            const engine::Vector3 c = view.MultiplyPoint3x4(p.Position);
            // The corners are offset only sideways and up or down in view space, so they share the
            // centre's depth and this one test covers all four.
            if (c.z < nearPlane) {
                continue;
            }
            const float r = p.Size * 0.5f;
            const Vertex top = toScreen({c.x, c.y + r, c.z}, p.Tint);
            const Vertex right = toScreen({c.x + r, c.y, c.z}, p.Tint);
            const Vertex bottom = toScreen({c.x, c.y - r, c.z}, p.Tint);
            const Vertex left = toScreen({c.x - r, c.y, c.z}, p.Tint);
            // Two halves split from top to bottom. Order 0 lets particles sort by depth among
            // meshes of sorting order 0.
            Add({top, right, bottom, 0, c.z}, width, height);
            Add({top, bottom, left, 0, c.z}, width, height);
        }
    }

    // The keys are sorted, not the triangles, which are ten times their size; ties keep the order of
    // submission, so a frame draws the same whatever the sort does with equal keys.
    order.resize(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        order[i] = {triangles[i].order, triangles[i].depth, static_cast<std::uint32_t>(i)};
    }
    // Sorting order outranks depth: entries (order 0, depth 3), (0, 8) and (1, 20) are drawn as 8,
    // 3, 20, so the last covers the others though it is farthest.
    std::sort(order.begin(), order.end(), [](const SortKey& x, const SortKey& y) {
        if (x.order != y.order) {
            return x.order < y.order;
        }
        return x.depth != y.depth ? x.depth > y.depth : x.index < y.index;
    });
    for (const SortKey& key : order) {
        const Projected& t = triangles[key.index];
        out.Triangle(t.a, t.b, t.c);
    }
}

void WorldPass::Add(const Projected& triangle, float width, float height) {
    // A triangle wholly beside the target draws nothing; most of the other island is such.
    const float xs[] = {triangle.a.x, triangle.b.x, triangle.c.x};
    const float ys[] = {triangle.a.y, triangle.b.y, triangle.c.y};
    // Compares the bounding box, so a slanted triangle that only passes near a corner of the
    // target may still be kept.
    if (std::max({xs[0], xs[1], xs[2]}) < 0 || std::min({xs[0], xs[1], xs[2]}) > width ||
        std::max({ys[0], ys[1], ys[2]}) < 0 || std::min({ys[0], ys[1], ys[2]}) > height) {
        return;
    }
    triangles.push_back(triangle);
}

} // namespace render
