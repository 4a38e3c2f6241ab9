#include "render/WorldPass.h"

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleEffect.h"
#include "engine/Scene.h"

#include <algorithm>

namespace render {

namespace {
const engine::Vector3 SunDirection = engine::Vector3(0.35f, 1.0f, -0.45f).Normalized();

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
        for (std::size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
            const engine::Vector3 wa = world.MultiplyPoint3x4(mesh.Positions[mesh.Indices[i]]);
            const engine::Vector3 wb = world.MultiplyPoint3x4(mesh.Positions[mesh.Indices[i + 1]]);
            const engine::Vector3 wc = world.MultiplyPoint3x4(mesh.Positions[mesh.Indices[i + 2]]);
            const engine::Vector3 normal = engine::Vector3::Cross(wb - wa, wc - wa).Normalized();
            if (engine::Vector3::Dot(normal, wa - eye) >= 0) {
                continue; // facing away
            }
            const engine::Vector3 va = view.MultiplyPoint3x4(wa);
            const engine::Vector3 vb = view.MultiplyPoint3x4(wb);
            const engine::Vector3 vc = view.MultiplyPoint3x4(wc);
            if (va.z < nearPlane || vb.z < nearPlane || vc.z < nearPlane) {
                continue;
            }
            const engine::Color shaded = Shade(color, normal);
            triangles.push_back({toScreen(va, shaded), toScreen(vb, shaded), toScreen(vc, shaded),
                                 renderer->SortingOrder(), (va.z + vb.z + vc.z) / 3.0f});
        }
    }

    // Particles as small camera-facing diamonds.
    for (const engine::ParticleEffect* effect : scene.FindObjectsOfType<engine::ParticleEffect>()) {
        if (!effect->IsEnabled() || !camera.Renders(effect->GetGameObject().Layer())) {
            continue;
        }
        for (const engine::Particle& p : effect->Particles()) {
            const engine::Vector3 c = view.MultiplyPoint3x4(p.Position);
            if (c.z < nearPlane) {
                continue;
            }
            const float r = p.Size * 0.5f;
            const Vertex top = toScreen({c.x, c.y + r, c.z}, p.Tint);
            const Vertex right = toScreen({c.x + r, c.y, c.z}, p.Tint);
            const Vertex bottom = toScreen({c.x, c.y - r, c.z}, p.Tint);
            const Vertex left = toScreen({c.x - r, c.y, c.z}, p.Tint);
            triangles.push_back({top, right, bottom, 0, c.z});
            triangles.push_back({top, bottom, left, 0, c.z});
        }
    }

    std::sort(triangles.begin(), triangles.end(),
              [](const Projected& x, const Projected& y) {
                  return x.order != y.order ? x.order < y.order : x.depth > y.depth;
              });
    for (const Projected& t : triangles) {
        out.Triangle(t.a, t.b, t.c);
    }
}

} // namespace render
