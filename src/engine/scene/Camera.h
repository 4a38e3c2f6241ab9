#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace engine {

class RenderTexture;
class Scene;

// A perspective camera looking along its object's forward (+Z), up along the object's up.
//
// Screen coordinates are pixels of this camera's view with the origin at the bottom-left corner and
// y growing upwards (the convention the game's layout maths assumes); a screen point's z is the depth
// in world units along the camera's forward. The rotation of the object is used, its scale is not.
//
// The front end sets the pixel size of screen cameras from the window; a camera with a target texture
// renders into that texture and takes its pixel size from it.
class Camera : public Component {
public:
    static constexpr int DefaultPixelWidth = 1080;
    static constexpr int DefaultPixelHeight = 1920;

    // The enabled camera marked main in the active scene (the first one, if content marks several);
    // nullptr when there is none.
    static Camera* Main();
    // Enabled cameras of active objects in a scene, in drawing order (Depth, then the order they
    // were enabled in).
    static std::vector<Camera*> AllCameras(const Scene& scene);

    bool IsMain() const { return isMain; }
    void SetMain(bool value) { isMain = value; }

    // Vertical field of view in degrees; throws std::invalid_argument outside (0, 180).
    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees);
    // Below this aspect (width / height) the view widens: the vertical angle grows so that the
    // horizontal angle stays what it is at this aspect, and a portrait window still shows the sides
    // of what a landscape one frames. 0, the default, never widens; throws std::invalid_argument
    // when negative or not finite.
    float NarrowestAspect() const { return narrowestAspect; }
    void SetNarrowestAspect(float aspect);
    // The vertical angle the view uses, in degrees: the field of view, widened as above.
    float EffectiveFieldOfView() const;
    // The vertical angle a view of `aspect` needs to keep the horizontal angle `degrees` gives at
    // `narrowestAspect`, when it is narrower than that; `degrees` otherwise (and for 0).
    static float WidenedFieldOfView(float degrees, float narrowestAspect, float aspect);
    float NearClipPlane() const { return nearPlane; }
    float FarClipPlane() const { return farPlane; }
    // Throws std::invalid_argument unless 0 < nearPlane < farPlane.
    void SetClipPlanes(float nearPlane, float farPlane);

    int PixelWidth() const;
    int PixelHeight() const;
    // Throws std::invalid_argument for a non-positive size. Ignored in favour of the target's size
    // while a target texture is set.
    void SetPixelSize(int width, int height);
    float Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

    // Bit i set: objects on layer i are drawn. All layers by default.
    unsigned CullingMask() const { return cullingMask; }
    void SetCullingMask(unsigned mask) { cullingMask = mask; }
    // Replaces the mask with the named layers; throws std::invalid_argument naming an unknown layer.
    void SetCullingLayers(const std::vector<std::string>& layerNames);
    bool Renders(int layer) const;

    // Lower depth draws first; a screen camera of higher depth draws over the ones below it.
    float Depth() const { return depth; }
    void SetDepth(float value) { depth = value; }

    // What the view is cleared to before drawing; alpha 0 keeps a render texture transparent.
    Color BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(Color value) { backgroundColor = value; }

    // Not owned; must outlive the camera or be unset first. nullptr draws to the screen.
    RenderTexture* TargetTexture() const { return targetTexture; }
    void SetTargetTexture(RenderTexture* texture) { targetTexture = texture; }

    // World to camera space: x right, y up, z forward (depth).
    Matrix4x4 ViewMatrix() const;
    // Camera space to clip space (see Matrix4x4::Perspective) for this camera's aspect.
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // x, y in pixels (origin bottom-left), z = depth. A point behind the camera (z < 0) comes out
    // mirrored through the centre, as the projection gives it; callers that care check z.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The ray from the near plane through a screen pixel position, direction unit length.
    Ray ScreenPointToRay(Vector2 screen) const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView = 60;
    float narrowestAspect = 0;
    float nearPlane = 0.3f;
    float farPlane = 1000;
    int pixelWidth = DefaultPixelWidth;
    int pixelHeight = DefaultPixelHeight;
    unsigned cullingMask = ~0u;
    float depth = 0;
    Color backgroundColor = Color(0.45f, 0.7f, 0.9f, 1);
    RenderTexture* targetTexture = nullptr;
    bool isMain = false;
};

} // namespace engine
