#include "render/FrameRenderer.h"

#include "engine/Camera.h"
#include "engine/Scene.h"

namespace render {

void FrameRenderer::Build(const engine::Scene& scene, int width, int height, FramePlan& plan) {
    (void)width;
    plan.screen.Reset();
    texturesUsed = 0;
    bool cleared = false;
    for (engine::Camera* camera : engine::Camera::AllCameras(scene)) {
        if (engine::RenderTexture* target = camera->TargetTexture()) {
            if (texturesUsed == plan.textureViews.size()) {
                plan.textureViews.emplace_back();
            }
            auto& [texture, list] = plan.textureViews[texturesUsed++];
            texture = target;
            list.Reset();
            list.Clear(camera->BackgroundColor());
            world.Build(scene, *camera, list);
            continue;
        }
        if (!cleared) {
            plan.screen.Clear(camera->BackgroundColor());
            cleared = true;
        }
        world.Build(scene, *camera, plan.screen);
    }
    if (!cleared) {
        plan.screen.Clear(engine::Color::Black());
    }
    plan.textureViews.resize(texturesUsed);
    ui.Build(scene, static_cast<float>(height), plan.screen);
}

} // namespace render
