/*
 * Keeps one list of enabled virtual cameras for all scenes, and works out the pose each shows for
 * a given view shape. OnEnable and OnDisable maintain the list, and AllCameras filters it by
 * scene. Enabling a camera or increasing its priority stamps it from a shared counter, so cameras
 * of equal priority can be ordered by the latest stamp.
 */
#include "engine/scene/VirtualCamera.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
std::vector<VirtualCamera*>& EnabledCameras() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}

// Shared by every virtual camera so that "raised most recently" compares across all of them.
std::uint64_t nextRaisedOrder = 0;
} // namespace

void VirtualCamera::SetPriority(int value) {
    if (value > priority) {
        raisedOrder = ++nextRaisedOrder;
    }
    priority = value;
}

namespace {
void CheckFieldOfView(float degrees, const std::string& owner) {
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(degrees > 0 && degrees < 180)) {
        throw std::invalid_argument("virtual camera \"" + owner +
                                    "\": field of view must be between 0 and 180 degrees, got " +
                                    std::to_string(degrees));
    }
}
} // namespace

void VirtualCamera::SetFieldOfView(float degrees) {
    // Checked first, so a refused value leaves the earlier one in place.
    CheckFieldOfView(degrees, GetGameObject().Name());
    fieldOfView = degrees;
}

void VirtualCamera::SetPortraitPose(Vector3 localPosition, Quaternion localRotation, float degrees) {
    CheckFieldOfView(degrees, GetGameObject().Name());
    portraitPose = Pose{localPosition, localRotation, degrees, true};
}

VirtualCamera::Pose VirtualCamera::PoseFor(float aspect) const {
    const Transform& transform = GetTransform();
    // A square view (aspect 1) still gets the object's own pose.
    if (!portraitPose || aspect >= 1) {
        return {transform.Position(), transform.Rotation(), fieldOfView, false};
    }
    const Transform* parent = transform.Parent();
    // Without a parent, the stored local placement already is the world placement.
    if (!parent) {
        return *portraitPose;
    }
    return {parent->TransformPoint(portraitPose->position), parent->Rotation() * portraitPose->rotation,
            portraitPose->fieldOfView, true};
}

std::vector<VirtualCamera*> VirtualCamera::AllCameras(const Scene& scene) {
    std::vector<VirtualCamera*> out;
    for (VirtualCamera* camera : EnabledCameras()) {
        if (&camera->GetScene() == &scene) {
            out.push_back(camera);
        }
    }
    return out;
}

VirtualCamera::~VirtualCamera() {
    // Removes the pointer even if OnDisable did not run before destruction; otherwise the shared
    // list would keep a dangling entry.
    std::erase(EnabledCameras(), this);
}

void VirtualCamera::OnEnable() {
    raisedOrder = ++nextRaisedOrder;
    // Enabling twice refreshes the stamp but must not list the camera twice.
    if (std::find(EnabledCameras().begin(), EnabledCameras().end(), this) == EnabledCameras().end()) {
        EnabledCameras().push_back(this);
    }
}

void VirtualCamera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

} // namespace engine
