#pragma once

#include "render/ChangedAreas.h"
#include "render/DrawList.h"
#include "render/UiPass.h"
#include "render/WorldPass.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine {
class Camera;
class RenderTexture;
class Scene;
} // namespace engine

namespace render {

// Everything one frame draws: first the pictures cameras render into textures (a raw image on the
// screen may show them), then the screen itself.
struct FramePlan {
    std::vector<std::pair<engine::RenderTexture*, DrawList>> textureViews;
    DrawList screen;

    friend bool operator==(const FramePlan&, const FramePlan&) = default;
};

// How far the picture of `next` is from that of `shown`: the largest distance in pixels by which a
// vertex or a run of text moved, or nullopt when anything else differs (what is drawn, a colour, a
// text, a texture's pixels, a clip). 0: the same picture.
std::optional<float> PictureShift(const FramePlan& shown, const FramePlan& next);

// Builds a frame's draw lists from a scene, with no knowledge of the back end that draws them.
class FrameRenderer {
public:
    explicit FrameRenderer(const TextMeasurer& measurer) : measurer(measurer), ui(measurer) {}

    // The screen is `width` x `height` pixels; screen cameras and canvases must already have that size.
    void Build(const engine::Scene& scene, int width, int height, FramePlan& plan);
    // Where the screen of the last build may differ from that of the build before it (everything
    // after the first).
    const ChangedAreas& ScreenChanges() const { return changes; }

private:
    // What the screen's picture is made of besides its triangles, as the build before had it.
    struct Shown {
        std::vector<std::pair<const engine::Camera*, engine::Color>> screenCameras;
        std::vector<std::pair<engine::RenderTexture*, engine::Color>> textureViews;
        int width = 0;
        int height = 0;
        DrawList ui;
    };
    void AddTextureChanges(const std::vector<const engine::RenderTexture*>& changedTextures);

    const TextMeasurer& measurer;
    WorldPass world;
    UiPass ui;
    std::size_t texturesUsed = 0;
    ChangedAreas changes;
    ChangedAreas viewChanges;
    Shown shown, next;
};

} // namespace render
