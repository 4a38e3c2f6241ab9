/*
 * Turns a scene into the draw lists of one frame and works out where the screen differs from the
 * build before. Build walks the cameras, sending the world each one sees to a texture's list or to
 * the screen's, then draws the UI into a list of its own and appends it to the screen. What the
 * frame is made of gathers in `next`, is compared with `shown`, and the two are swapped at the
 * end. PictureShift stands apart from this: it measures the distance between two finished plans.
 */
#include "render/FrameRenderer.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace render {

void FrameRenderer::Build(const engine::Scene& scene, int width, int height, FramePlan& plan) {
    plan.screen.Reset();
    texturesUsed = 0;
    changes.Reset();
    next.screenCameras.clear();
    next.textureViews.clear();
    next.width = width;
    next.height = height;
    std::vector<const engine::RenderTexture*> changedTextures;
    bool cleared = false;
    for (engine::Camera* camera : engine::Camera::AllCameras(scene)) {
        if (engine::RenderTexture* target = camera->TargetTexture()) {
            // Entries left in the plan are reused, and a new one is added only when this frame has
            // more texture cameras than the plan has entries.
            if (texturesUsed == plan.textureViews.size()) {
                plan.textureViews.emplace_back();
            }
            auto& [texture, list] = plan.textureViews[texturesUsed++];
            texture = target;
            list.Reset();
            list.Clear(camera->BackgroundColor());
            // These boxes are in the texture's pixels, not the screen's, so they only serve to
            // tell whether the view changed.
            viewChanges.Reset();
            world.Build(scene, *camera, list, &viewChanges);
            next.textureViews.emplace_back(target, camera->BackgroundColor());
            if (!viewChanges.Nothing()) {
                changedTextures.push_back(target);
            }
            continue;
        }
        // The first screen camera clears; later ones draw over its picture, and their background
        // colour is only recorded for the comparison below.
        if (!cleared) {
            plan.screen.Clear(camera->BackgroundColor());
            cleared = true;
        }
        next.screenCameras.emplace_back(camera, camera->BackgroundColor());
        world.Build(scene, *camera, plan.screen, &changes);
    }
    if (!cleared) {
        plan.screen.Clear(engine::Color::Black());
    }
    // Drops views of an earlier frame: with three entries in the plan and one texture camera now,
    // two go.
    plan.textureViews.resize(texturesUsed);
    next.ui.Reset();
    ui.Build(scene, static_cast<float>(height), next.ui);
    plan.screen.Append(next.ui);

    if (next.screenCameras != shown.screenCameras || next.textureViews != shown.textureViews ||
        next.width != shown.width || next.height != shown.height) {
        changes.AddEverything();
    } else {
        const PixelBox screen{0, 0, width, height};
        AddListChanges(shown.ui, next.ui, measurer, screen, changes);
        AddTextureChanges(changedTextures);
    }
    std::swap(shown, next);
}

// Has to run before Build swaps the lists. Both are searched, so an image showing a changed
// texture marks its old place and its new one.
void FrameRenderer::AddTextureChanges(const std::vector<const engine::RenderTexture*>& changedTextures) {
    const PixelBox screen{0, 0, next.width, next.height};
    for (const DrawList* list : {&shown.ui, &next.ui}) {
        for (const DrawCommand& command : list->Commands()) {
            if (command.kind == DrawCommand::Kind::Texture &&
                std::find(changedTextures.begin(), changedTextures.end(), command.texture) !=
                    changedTextures.end()) {
                changes.Add(BoundsOf(command, measurer, screen));
            }
        }
    }
}

namespace {
// Walks both lists in step and gives up at the first difference other than position. The larger
// axis counts as the distance: from (10, 10) to (13, 14) is 4, not 5.
std::optional<float> ListShift(const DrawList& shown, const DrawList& next) {
    const auto& a = shown.Commands();
    const auto& b = next.Commands();
    if (a.size() != b.size()) {
        return std::nullopt;
    }
    float shift = 0;
    auto moved = [&](float ax, float ay, float bx, float by) {
        shift = std::max({shift, std::abs(ax - bx), std::abs(ay - by)});
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const DrawCommand& x = a[i];
        const DrawCommand& y = b[i];
        if (x.kind != y.kind || x.color != y.color || x.texture != y.texture ||
            x.textureVersion != y.textureVersion || x.text != y.text || x.size != y.size ||
            x.bold != y.bold || x.clip != y.clip || x.vertices.size() != y.vertices.size()) {
            return std::nullopt;
        }
        moved(x.x, x.y, y.x, y.y);
        for (std::size_t k = 0; k < x.vertices.size(); ++k) {
            const Vertex& v = x.vertices[k];
            const Vertex& w = y.vertices[k];
            if (v.color != w.color || v.u != w.u || v.v != w.v) {
                return std::nullopt;
            }
            moved(v.x, v.y, w.x, w.y);
        }
    }
    return shift;
}
} // namespace

std::optional<float> PictureShift(const FramePlan& shown, const FramePlan& next) {
    if (shown.textureViews.size() != next.textureViews.size()) {
        return std::nullopt;
    }
    std::optional<float> shift = ListShift(shown.screen, next.screen);
    // Views are matched by index, so the same textures in another order give nullopt. A view
    // without a shift empties `shift`, which ends the loop.
    for (std::size_t i = 0; shift && i < shown.textureViews.size(); ++i) {
        if (shown.textureViews[i].first != next.textureViews[i].first) {
            return std::nullopt;
        }
        const auto view = ListShift(shown.textureViews[i].second, next.textureViews[i].second);
        shift = view ? std::optional<float>(std::max(*shift, *view)) : std::nullopt;
    }
    return shift;
}

} // namespace render
