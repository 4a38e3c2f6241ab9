/*
 * Turns a camera's placement, field of view and pixel size into matrices, and maps points between
 * the world and the screen. Enabled cameras sit in one shared list that OnEnable fills and that
 * OnDisable and the destructor clear; Main and AllCameras filter it by scene. The projection and
 * the screen ray both take their angle from EffectiveFieldOfView and their shape from Aspect, so a
 * change to one must be matched in the other. The checking setters throw before they store, which
 * leaves the old value in place.
 */
#include "engine/scene/Camera.h"

#include "engine/scene/Layers.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace engine {

namespace {
// Cameras between OnEnable and OnDisable, in the order they were enabled.
std::vector<Camera*>& EnabledCameras() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. It holds plain pointers and owns nothing, so a camera must leave the list
    // before its memory goes.
    static std::vector<Camera*> cameras;
    return cameras;
}

void CheckFieldOfView(float degrees, const std::string& owner) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected along with
    // 0 and 180.
    if (!(degrees > 0 && degrees < 180)) {
        throw std::invalid_argument("camera \"" + owner +
                                    "\": field of view must be between 0 and 180 degrees, got " +
                                    std::to_string(degrees));
    }
}
} // namespace

Camera* Camera::Main() {
    // With no active scene this is null, which matches no camera's scene, and the result is
    // nullptr.
    const Scene* scene = Scene::Active();
    for (Camera* camera : EnabledCameras()) {
        if (camera->isMain && &camera->GetScene() == scene) {
            return camera;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras(const Scene& scene) {
    std::vector<Camera*> out;
    for (Camera* camera : EnabledCameras()) {
        if (&camera->GetScene() == &scene) {
            out.push_back(camera);
        }
    }
    // The sort has to be stable: cameras of equal depth keep the order they were enabled in.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera::~Camera() {
    // Covers a camera destroyed while still listed; if OnDisable already removed it, this does
    // nothing.
    std::erase(EnabledCameras(), this);
}

void Camera::OnEnable() {
    // A second OnEnable must not list the camera twice, or AllCameras would return it twice.
    if (std::find(EnabledCameras().begin(), EnabledCameras().end(), this) == EnabledCameras().end()) {
        EnabledCameras().push_back(this);
    }
}

void Camera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

void Camera::SetFieldOfView(float degrees) {
    CheckFieldOfView(degrees, GetGameObject().Name());
    fieldOfView = degrees;
}

void Camera::SetNarrowestAspect(float aspect) {
    // The negated comparison catches NaN and isfinite catches infinity.
    if (!(aspect >= 0) || !std::isfinite(aspect)) {
        throw std::invalid_argument("camera \"" + GetGameObject().Name() + "\": narrowest aspect " +
                                    std::to_string(aspect) + " is not a number of 0 or more");
    }
    narrowestAspect = aspect;
}

float Camera::EffectiveFieldOfView() const {
    return WidenedFieldOfView(fieldOfView, narrowestAspect, Aspect());
}

// The horizontal half-angle's tangent is the vertical one's times the aspect, so keeping it fixed
// means scaling the vertical tangent by narrowest / aspect. For 60 degrees framed at 1 and shown
// at 0.5, tan 30 = 0.577 doubles to 1.155, whose arctangent is 49.1, giving about 98.2 degrees.
float Camera::WidenedFieldOfView(float degrees, float narrowest, float aspect) {
    if (narrowest <= 0 || aspect >= narrowest) {
        return degrees;
    }
    // Halves the angle and converts it to radians in one factor; dividing by it undoes both.
    const float toRadians = std::numbers::pi_v<float> / 360.0f;
    const float widened = std::atan(std::tan(degrees * toRadians) * narrowest / aspect) / toRadians;
    // Stays short of a half turn, where the projection breaks down.
    return std::min(widened, 170.0f);
}

void Camera::SetClipPlanes(float nearValue, float farValue) {
    if (!(nearValue > 0 && farValue > nearValue)) {
        throw std::invalid_argument("camera \"" + GetGameObject().Name() +
                                    "\": clip planes must satisfy 0 < near < far, got near " +
                                    std::to_string(nearValue) + " far " + std::to_string(farValue));
    }
    nearPlane = nearValue;
    farPlane = farValue;
}

int Camera::PixelWidth() const {
    return targetTexture ? targetTexture->Width() : pixelWidth;
}

int Camera::PixelHeight() const {
    return targetTexture ? targetTexture->Height() : pixelHeight;
}

void Camera::SetPixelSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("camera \"" + GetGameObject().Name() +
                                    "\": pixel size must be positive, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    pixelWidth = width;
    pixelHeight = height;
}

void Camera::SetCullingLayers(const std::vector<std::string>& layerNames) {
    // Collected locally so that an unknown name leaves the current mask untouched. An empty list
    // gives 0, which draws no layer.
    unsigned mask = 0;
    for (const std::string& name : layerNames) {
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            throw std::invalid_argument("camera \"" + GetGameObject().Name() + "\": unknown render layer \"" +
                                        name + "\"");
        }
        mask |= Layers::Mask(layer);
    }
    cullingMask = mask;
}

bool Camera::Renders(int layer) const {
    return (cullingMask & Layers::Mask(layer)) != 0;
}

Matrix4x4 Camera::ViewMatrix() const {
    // The inverse of the camera's unscaled placement: rotate back, after moving the camera to the origin.
    const Transform& t = GetTransform();
    const Quaternion inverse = t.Rotation().Inverse();
    Matrix4x4 view = Matrix4x4::Rotate(inverse);
    // Undoing "rotate, then move by p" moves by -p first, so the translation column is -p rotated
    // back. An unrotated camera at (0, 0, -10) gets offset (0, 0, 10), which puts the world origin
    // at depth 10.
    const Vector3 offset = inverse * (-t.Position());
    view(0, 3) = offset.x;
    view(1, 3) = offset.y;
    view(2, 3) = offset.z;
    return view;
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return Matrix4x4::Perspective(EffectiveFieldOfView(), Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
    Vector4 clip = ProjectionMatrix() * Vector4(view.x, view.y, view.z, 1);
    // A point in the camera's own plane has no projection; nudge it so the result stays finite.
    if (std::abs(clip.w) < 1e-6f) {
        // Keeps the sign of w, so a point just behind the camera is still treated as behind it.
        clip.w = clip.w < 0 ? -1e-6f : 1e-6f;
    }
    // The divide gives -1 to 1 across the view, which is then shifted to 0 to 1 and scaled to
    // pixels: ndcX 0 in a view 1080 wide gives 540.
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    return {(ndcX + 1) * 0.5f * static_cast<float>(PixelWidth()),
            (ndcY + 1) * 0.5f * static_cast<float>(PixelHeight()), view.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const float tanHalf = std::tan(EffectiveFieldOfView() * std::numbers::pi_v<float> / 360.0f);
    const float ndcX = 2 * screen.x / static_cast<float>(PixelWidth()) - 1;
    const float ndcY = 2 * screen.y / static_cast<float>(PixelHeight()) - 1;
    // The point seen at depth 1, where the view's half height is tanHalf and its half width
    // tanHalf times the aspect. The middle pixel gives (0, 0, 1), straight ahead.
    const Vector3 local{ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1};
    const Transform& t = GetTransform();
    const Quaternion rotation = t.Rotation();
    // The origin uses local before it is normalised: its z is 1, so scaling by nearPlane lands
    // exactly on the near plane, also towards the corners.
    return Ray(t.Position() + rotation * (local * nearPlane), (rotation * local).Normalized());
}

} // namespace engine
