/*
 * Each LateUpdate chooses a virtual camera, works out its pose and angle for the current aspect,
 * and writes either that or a blend towards it into the Camera. A blend's starting pose is read
 * back from the Camera and then frozen, while the target is worked out anew every frame. The live
 * reference tells a change of camera from a continuing one, so it is updated only after the two
 * are compared.
 */
#include "engine/scene/CameraBrain.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// Starts and ends with zero slope: 0.25 gives 0.156 and 0.5 gives 0.5. Expects t from 0 to 1.
float EaseInOut(float t) {
    return t * t * (3 - 2 * t);
}

// Uses tolerances, since exact equality would let mere rounding start a blend between poses that
// look alike.
bool ShowsPose(const Transform& pose, float fieldOfView, const VirtualCamera::Pose& target,
               float targetFieldOfView) {
    return Vector3::Distance(pose.Position(), target.position) < 1e-4f &&
           Quaternion::Angle(pose.Rotation(), target.rotation) < 0.01f &&
           std::abs(fieldOfView - targetFieldOfView) < 1e-3f;
}
} // namespace

void CameraBrain::SetBlendSeconds(float seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        throw std::invalid_argument("camera brain \"" + GetGameObject().Name() +
                                    "\": blend time must be a finite number of seconds >= 0, got " +
                                    std::to_string(seconds));
    }
    blendSeconds = seconds;
}

void CameraBrain::SetFramedAspect(float aspect) {
    if (!(aspect >= 0) || !std::isfinite(aspect)) {
        throw std::invalid_argument("camera brain \"" + GetGameObject().Name() + "\": framed aspect " +
                                    std::to_string(aspect) + " is not a number of 0 or more");
    }
    framedAspect = aspect;
}

float CameraBrain::BlendProgress() const {
    // The duration can be set to 0 in mid-blend, so this also avoids dividing by zero.
    if (!blending || blendSeconds <= 0) {
        return 1;
    }
    return std::min(1.0f, blendElapsed / blendSeconds);
}

VirtualCamera* CameraBrain::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* candidate : VirtualCamera::AllCameras(GetScene())) {
        // On a full tie of priority and raised order the earlier candidate stays.
        if (!best || candidate->Priority() > best->Priority() ||
            (candidate->Priority() == best->Priority() && candidate->RaisedOrder() > best->RaisedOrder())) {
            best = candidate;
        }
    }
    return best;
}

std::optional<double> CameraBrain::SecondsToNextChange() const {
    return blending ? std::optional<double>(0) : std::nullopt;
}

void CameraBrain::LateUpdate() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        // Logged once per brain rather than every frame.
        if (!reportedMissingCamera) {
            Log::Error("camera brain \"" + GetGameObject().Name() + "\" has no Camera on its object");
            reportedMissingCamera = true;
        }
        return;
    }
    VirtualCamera* chosen = ChooseLive();
    if (!chosen) {
        // Makes the next camera found count as a change, even if it is the same one. hasShown
        // stays set, so that change can blend from where the view was left.
        live.Reset();
        blending = false;
        return;
    }
    const float aspect = camera->Aspect();
    const VirtualCamera::Pose target = chosen->PoseFor(aspect);
    // A portrait pose uses the aspect turned upright, so 1.6 becomes 0.625; the test for 0 avoids
    // a division by zero.
    const float framed = target.portrait && framedAspect > 0 ? 1 / framedAspect : framedAspect;
    // The angle the view shows, so that a blend between poses framed for different shapes stays smooth.
    const float fieldOfView = Camera::WidenedFieldOfView(target.fieldOfView, framed, aspect);
    Transform& pose = camera->GetTransform();
    if (chosen != live.Get()) {
        // Blend from what is on screen now, which may itself be the middle of another blend.
        blending =
            hasShown && blendSeconds > 0 && !ShowsPose(pose, camera->FieldOfView(), target, fieldOfView);
        blendElapsed = 0;
        fromPosition = pose.Position();
        fromRotation = pose.Rotation();
        fromFieldOfView = camera->FieldOfView();
        live = chosen;
        hasShown = true;
    } else if (blending) {
        blendElapsed += Time::DeltaTime();
    }

    // Tested before easing, so the ratio below stays under 1 and a duration of 0 is never divided
    // by. The finishing frame then takes the exact target.
    if (blending && blendElapsed >= blendSeconds) {
        blending = false;
    }
    if (blending) {
        const float e = EaseInOut(blendElapsed / blendSeconds);
        pose.SetPosition(Vector3::Lerp(fromPosition, target.position, e));
        pose.SetRotation(Quaternion::Slerp(fromRotation, target.rotation, e));
        camera->SetFieldOfView(fromFieldOfView + (fieldOfView - fromFieldOfView) * e);
    } else {
        pose.SetPosition(target.position);
        pose.SetRotation(target.rotation);
        camera->SetFieldOfView(fieldOfView);
    }
}

} // namespace engine
