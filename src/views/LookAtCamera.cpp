/*
 * Start looks the main camera up once; LateUpdate turns the object along the camera-to-object
 * direction, or leaves it alone without a target.
 */
#include "views/LookAtCamera.h"

#include "engine/scene/Camera.h"

namespace zoo {

void LookAtCamera::Start() {
    if (engine::Camera* main = engine::Camera::Main()) {
        target = &main->GetTransform();
    }
}

void LookAtCamera::LateUpdate() {
    if (!target) {
        return;
    }
    engine::Transform& own = GetTransform();
    own.LookRotation(own.Position() - target->Position(), engine::Vector3::Up());
}

} // namespace zoo
