#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Camera;
class VirtualCamera;

// Drives the Camera on its own object from the scene's virtual cameras. Every frame, before the other
// LateUpdates (so billboards and screen overlays see this frame's pose), it picks the enabled virtual
// camera of highest priority, ties going to the one raised most recently, and shows it:
//   - the first camera it ever shows is taken at once, and so is a camera that takes over at exactly the
//     pose on screen (a camera that starts where the view is, to be moved by hand, must not lag behind);
//   - a change of live camera blends position, rotation and field of view from the pose shown at that
//     moment to the new camera over BlendSeconds with an ease in-out curve. The blend counts from the
//     frame that sees the change (which still shows the old pose) and follows the new camera if it moves;
//   - with no virtual camera enabled the camera stays where it is.
// Each camera's pose is the one for the view's aspect (VirtualCamera::PoseFor), so a window that turns
// shows the other pose from that frame on, and a blend under way heads for it instead.
class CameraBrain : public Component {
public:
    static constexpr float DefaultBlendSeconds = 1.0f;

    // The landscape aspect the poses are framed for; portrait poses are framed for it turned upright.
    // A view narrower than its pose's aspect widens to keep the sides that pose frames (see
    // Camera::SetNarrowestAspect). 0, the default, never widens; throws std::invalid_argument when
    // negative or not finite.
    float FramedAspect() const { return framedAspect; }
    void SetFramedAspect(float aspect);

    float BlendSeconds() const { return blendSeconds; }
    // Throws std::invalid_argument for a negative or non-finite duration; 0 cuts without blending.
    void SetBlendSeconds(float seconds);

    // The virtual camera shown (or being blended to); nullptr before any was found.
    VirtualCamera* LiveCamera() const { return live.Get(); }
    bool IsBlending() const { return blending; }
    // 0 at the start of the current blend, 1 when it is done (or when not blending).
    float BlendProgress() const;

    void LateUpdate() override;
    // While blending, the view moves every frame.
    std::optional<double> SecondsToNextChange() const override;
    int ExecutionOrder() const override { return -100; }

private:
    VirtualCamera* ChooseLive() const;

    float blendSeconds = DefaultBlendSeconds;
    float framedAspect = 0;
    Ref<VirtualCamera> live;
    bool blending = false;
    float blendElapsed = 0;
    Vector3 fromPosition;
    Quaternion fromRotation;
    float fromFieldOfView = 60;
    bool hasShown = false;
    bool reportedMissingCamera = false;
};

} // namespace engine
