/*
 * Turns a scene into screen-space triangles and appends them to a DrawList from back to front.
 * Build compares the inputs of this build with those cached for the camera, calls Project for the
 * renderers whose inputs differ, then Resort to update the kept order, and last weaves in the
 * particles, which are made anew each time. Resort reads the sequence and frame stamps that
 * Build's renderer loop sets, so it has to come after that loop. The work vectors are members
 * shared by these calls, so one WorldPass can run only one Build at a time.
 */
#include "render/WorldPass.h"

#include "engine/anim/ParticleEffect.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace render {

namespace {
const engine::Vector3 SunDirection = engine::Vector3(0.35f, 1.0f, -0.45f).Normalized();

// Expects a unit normal. A face turned straight at the sun keeps its full colour (0.62 + 0.38),
// one side-on or turned away stays at 0.62, and a dot product of 0.5 gives 0.81. Alpha is left
// alone.
engine::Color Shade(engine::Color base, engine::Vector3 normal) {
    const float light = std::max(0.0f, engine::Vector3::Dot(normal, SunDirection));
    const float k = 0.62f + 0.38f * light;
    return {base.r * k, base.g * k, base.b * k, base.a};
}

// The pixel bounds of all the triangles.
template <class Triangle> PixelBox BoundsOf(const std::vector<Triangle>& triangles) {
    if (triangles.empty()) {
        return {};
    }
    Vertex low = triangles.front().a;
    Vertex high = low;
    for (const Triangle& t : triangles) {
        for (const Vertex& v : {t.a, t.b, t.c}) {
            low.x = std::min(low.x, v.x);
            low.y = std::min(low.y, v.y);
            high.x = std::max(high.x, v.x);
            high.y = std::max(high.y, v.y);
        }
    }
    const Vertex corners[] = {low, high};
    return render::BoundsOf(corners, 2);
}

// A camera no frame has drawn through for this many builds is forgotten.
constexpr std::uint64_t ForgottenAfter = 600;

// Whether the mesh's bounds, placed by `world`, lie wholly behind the near plane or wholly beside the
// target, so that none of its triangles could be kept. The margins keep a renderer whose corners
// only just miss: its vertices round differently from the corners.
bool OutOfView(const engine::Mesh& mesh, const engine::Matrix4x4& world, const engine::Matrix4x4& view,
               const engine::Matrix4x4& projection, float width, float height, float nearPlane) {
    constexpr float PixelMargin = 2.0f;
    constexpr float DepthMargin = 1e-3f;
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX;
    float nearest = std::numeric_limits<float>::max(), farthest = std::numeric_limits<float>::lowest();
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the number pick the larger or smaller bound per axis: corner 5,
        // binary 101, takes the maximum x, the minimum y and the maximum z.
        const engine::Vector3 local{(corner & 1) ? mesh.BoundsMax.x : mesh.BoundsMin.x,
                                    (corner & 2) ? mesh.BoundsMax.y : mesh.BoundsMin.y,
                                    (corner & 4) ? mesh.BoundsMax.z : mesh.BoundsMin.z};
        const engine::Vector3 v = view.MultiplyPoint3x4(world.MultiplyPoint3x4(local));
        nearest = std::min(nearest, v.z);
        farthest = std::max(farthest, v.z);
        // Corners behind the eye go through here too. The extents they spoil are read only after
        // both depth tests below, which return first when such a corner exists.
        const engine::Vector3 ndc = projection.MultiplyPoint(v);
        const float x = (ndc.x * 0.5f + 0.5f) * width;
        // Pixel rows grow downwards while ndc.y grows upwards, hence the subtraction: at height
        // 600, ndc.y = 1 lands on 0 and -1 on 600.
        const float y = (0.5f - ndc.y * 0.5f) * height;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (farthest < nearPlane - DepthMargin) {
        return true; // every triangle has a corner behind the near plane
    }
    if (nearest < nearPlane + DepthMargin) {
        return false; // corners behind the eye do not project where they lie: judge by triangles
    }
    return maxX < -PixelMargin || minX > width + PixelMargin || maxY < -PixelMargin ||
           minY > height + PixelMargin;
}
} // namespace

void WorldPass::Build(const engine::Scene& scene, const engine::Camera& camera, DrawList& out,
                      ChangedAreas* changes) {
    // With nobody asking for changes they still need somewhere to go, which spares the code below
    // a null check at each Add.
    ChangedAreas& changed = changes ? *changes : unused;
    unused.Reset();
    const CameraInputs now{camera.ViewMatrix(),
                           camera.ProjectionMatrix(),
                           static_cast<float>(camera.PixelWidth()),
                           static_cast<float>(camera.PixelHeight()),
                           camera.NearClipPlane(),
                           camera.GetTransform().Position()};
    auto [found, firstView] = cameras.try_emplace(&camera);
    CameraCache& cache = found->second;
    ++cache.frame;
    if (firstView || !(cache.inputs == now)) {
        changed.AddEverything();
        // Every triangle of another view lies elsewhere.
        cache.inputs = now;
        // The two are cleared together because the sort keys point at entries of the renderers
        // map.
        cache.renderers.clear();
        cache.sorted.clear();
    }

    std::uint32_t sequence = 0;
    for (const engine::MeshRenderer* renderer : scene.FindObjectsOfType<engine::MeshRenderer>()) {
        // A skipped renderer gets no new frame stamp, so Resort drops its triangles just as if it
        // had left the scene.
        if (!renderer->IsEnabled() || !camera.Renders(renderer->Layer())) {
            continue;
        }
        // The mesh takes part in the comparison by its address, not by its points.
        const RendererInputs inputs{&renderer->GetMesh(), renderer->WorldMatrix(), renderer->GetColor(),
                                    renderer->SortingOrder()};
        auto [it, added] = cache.renderers.try_emplace(renderer);
        CachedRenderer& cached = it->second;
        cached.changed = added || !(cached.inputs == inputs);
        if (cached.changed) {
            // Must come before the bounds are overwritten: the area the renderer leaves has to be
            // redrawn as well as the one it moves to.
            changed.Add(cached.bounds);
            cached.inputs = inputs;
            Project(now, inputs, cached.triangles);
            cached.bounds = BoundsOf(cached.triangles);
            changed.Add(cached.bounds);
        }
        // Renewed for unchanged renderers too, as their place shifts when one before them comes or
        // goes. Resort copies it into their kept keys.
        cached.sequence = sequence++;
        cached.frame = cache.frame;
    }
    Resort(cache, changed);

    // Particles as small camera-facing diamonds, after every mesh in order of submission.
    particles.clear();
    auto toScreen = [&](engine::Vector3 viewPoint, engine::Color color) {
        const engine::Vector3 ndc = now.projection.MultiplyPoint(viewPoint);
        return Vertex{(ndc.x * 0.5f + 0.5f) * now.width, (0.5f - ndc.y * 0.5f) * now.height, color};
    };
    for (const engine::ParticleEffect* effect : scene.FindObjectsOfType<engine::ParticleEffect>()) {
        if (!effect->IsEnabled() || !camera.Renders(effect->GetGameObject().Layer())) {
            continue;
        }
        for (const engine::Particle& p : effect->Particles()) {
            const engine::Vector3 c = now.view.MultiplyPoint3x4(p.Position);
            // The diamond faces the camera, so its four corners share the centre's depth and this
            // one test covers them all.
            if (c.z < now.nearPlane) {
                continue;
            }
            const float r = p.Size * 0.5f;
            const Vertex top = toScreen({c.x, c.y + r, c.z}, p.Tint);
            const Vertex right = toScreen({c.x + r, c.y, c.z}, p.Tint);
            const Vertex bottom = toScreen({c.x, c.y - r, c.z}, p.Tint);
            const Vertex left = toScreen({c.x - r, c.y, c.z}, p.Tint);
            Add(particles, {top, right, bottom, 0, c.z}, now.width, now.height);
            Add(particles, {top, bottom, left, 0, c.z}, now.width, now.height);
        }
    }
    particleKeys.clear();
    // By now `sequence` is the number of renderers drawn, one past the last one's place. With
    // three renderers at 0, 1 and 2, particles get 3 and so follow the meshes when order and depth
    // are equal.
    for (std::size_t i = 0; i < particles.size(); ++i) {
        particleKeys.push_back(
            {particles[i].order, particles[i].depth, sequence, static_cast<std::uint32_t>(i), nullptr});
    }
    std::sort(particleKeys.begin(), particleKeys.end());
    changed.Add(cache.particleBounds);
    cache.particleBounds = BoundsOf(particles);
    changed.Add(cache.particleBounds);

    auto emit = [&](const SortKey& key) {
        const Projected& t = key.owner ? key.owner->triangles[key.index] : particles[key.index];
        out.Triangle(t.a, t.b, t.c);
    };
    // Merges two sorted lists in one pass without storing the result, so particles never enter the
    // cache. At equal order, kept depths 9, 5, 2 and particles at 7, 3 come out as 9, 7, 5, 3, 2.
    auto kept = cache.sorted.begin();
    for (const SortKey& particle : particleKeys) {
        for (; kept != cache.sorted.end() && *kept < particle; ++kept) {
            emit(*kept);
        }
        emit(particle);
    }
    std::for_each(kept, cache.sorted.end(), emit);

    std::erase_if(cameras, [&](const auto& entry) {
        return entry.first != &camera && entry.second.frame + ForgottenAfter < cache.frame;
    });
}

// Filters the kept keys first and erases departed renderers second, because the filter reads each
// key's owner and an erased owner would leave it dangling. Pointers to the remaining entries stay
// valid, as erasing from an unordered_map does not move the others.
void WorldPass::Resort(CameraCache& cache, ChangedAreas& changes) {
    // The kept triangles of renderers still in place and still drawn keep their order among themselves;
    // their places may have moved up as renderers before them left.
    bool inOrder = true;
    std::size_t keep = 0;
    for (SortKey& key : cache.sorted) {
        if (key.owner->frame != cache.frame || key.owner->changed) {
            continue;
        }
        key.sequence = key.owner->sequence;
        // Order and depth of a kept key never change, so only ties can break here: two triangles
        // of equal depth whose renderers swapped places now compare the other way round.
        if (keep > 0 && !(cache.sorted[keep - 1] < key)) {
            inOrder = false;
        }
        // Compacts in place: `keep` never runs ahead of the key being read, so no unread key is
        // overwritten.
        cache.sorted[keep++] = key;
    }
    cache.sorted.resize(keep);
    std::erase_if(cache.renderers, [&](const auto& entry) {
        if (entry.second.frame == cache.frame) {
            return false;
        }
        changes.Add(entry.second.bounds);
        return true;
    });

    fresh.clear();
    for (const auto& [renderer, cached] : cache.renderers) {
        if (!cached.changed) {
            continue;
        }
        for (std::size_t i = 0; i < cached.triangles.size(); ++i) {
            fresh.push_back({cached.triangles[i].order, cached.triangles[i].depth, cached.sequence,
                             static_cast<std::uint32_t>(i), &cached});
        }
    }
    // std::merge needs both inputs sorted, so when the kept keys no longer are, they join the
    // fresh ones and the merge runs against an empty list.
    if (!inOrder) {
        // The scene put renderers in another order: sort everything again.
        changes.AddEverything();
        fresh.insert(fresh.end(), cache.sorted.begin(), cache.sorted.end());
        cache.sorted.clear();
    }
    std::sort(fresh.begin(), fresh.end());
    merged.clear();
    merged.reserve(cache.sorted.size() + fresh.size());
    std::merge(cache.sorted.begin(), cache.sorted.end(), fresh.begin(), fresh.end(),
               std::back_inserter(merged));
    cache.sorted.swap(merged);
}

// Clears `into` before the view test, so a renderer out of view ends up with no triangles rather
// than its old ones.
void WorldPass::Project(const CameraInputs& camera, const RendererInputs& inputs,
                        std::vector<Projected>& into) {
    into.clear();
    const engine::Mesh& mesh = *inputs.mesh;
    if (OutOfView(mesh, inputs.world, camera.view, camera.projection, camera.width, camera.height,
                  camera.nearPlane)) {
        return;
    }
    auto toScreen = [&](engine::Vector3 viewPoint, engine::Color color) {
        const engine::Vector3 ndc = camera.projection.MultiplyPoint(viewPoint);
        return Vertex{(ndc.x * 0.5f + 0.5f) * camera.width, (0.5f - ndc.y * 0.5f) * camera.height, color};
    };
    // Each corner is shared by several triangles: transform and project the mesh's points once.
    worldPoints.resize(mesh.Positions.size());
    viewPoints.resize(mesh.Positions.size());
    screenPoints.resize(mesh.Positions.size());
    for (std::size_t p = 0; p < mesh.Positions.size(); ++p) {
        worldPoints[p] = inputs.world.MultiplyPoint3x4(mesh.Positions[p]);
        viewPoints[p] = camera.view.MultiplyPoint3x4(worldPoints[p]);
        // A point behind the near plane leaves its screen slot unset, possibly with a value from
        // an earlier mesh. The near-plane test in the loop below drops each triangle that would
        // read such a slot.
        if (viewPoints[p].z >= camera.nearPlane) {
            screenPoints[p] = toScreen(viewPoints[p], inputs.color);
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
        // `across` is the face's normal before scaling, and its side follows from the order of the
        // indices. Zero means the face is seen edge-on, which also draws nothing.
        if (engine::Vector3::Dot(across, wa - camera.eye) >= 0) {
            continue; // facing away
        }
        const float length = across.Magnitude();
        // Guards the division below against a tiny divisor; a cross product of exactly zero has
        // already been dropped above.
        if (length <= 1e-12f) {
            continue; // no area
        }
        const engine::Vector3 normal{across.x / length, across.y / length, across.z / length};
        const engine::Vector3 va = viewPoints[ia];
        const engine::Vector3 vb = viewPoints[ib];
        const engine::Vector3 vc = viewPoints[ic];
        if (va.z < camera.nearPlane || vb.z < camera.nearPlane || vc.z < camera.nearPlane) {
            continue;
        }
        const engine::Color shaded = Shade(inputs.color, normal);
        // Depth is the mean of the corners' view depths, so corners at 2, 3 and 4 sort as 3.
        Projected triangle{screenPoints[ia], screenPoints[ib], screenPoints[ic], inputs.order,
                           (va.z + vb.z + vc.z) / 3.0f};
        triangle.a.color = triangle.b.color = triangle.c.color = shaded;
        Add(into, triangle, camera.width, camera.height);
    }
}

void WorldPass::Add(std::vector<Projected>& into, const Projected& triangle, float width, float height) {
    // A triangle wholly beside the target draws nothing; most of the other island is such.
    const float xs[] = {triangle.a.x, triangle.b.x, triangle.c.x};
    const float ys[] = {triangle.a.y, triangle.b.y, triangle.c.y};
    // Drops a triangle only when all three corners lie past the same edge. One that touches an
    // edge, or passes diagonally outside a corner of the target, is kept.
    if (std::max({xs[0], xs[1], xs[2]}) < 0 || std::min({xs[0], xs[1], xs[2]}) > width ||
        std::max({ys[0], ys[1], ys[2]}) < 0 || std::min({ys[0], ys[1], ys[2]}) > height) {
        return;
    }
    into.push_back(triangle);
}

} // namespace render
