#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace zoo {

// A billboard: after every frame its object's forward axis points away from the main camera, so its front
// faces away from the camera and its back towards it.
class LookAtCamera : public engine::Component {
public:
    // The main camera's transform, taken when the component starts; none without a main camera.
    engine::Ref<engine::Transform> target;

    void Start() override;
    void LateUpdate() override;
};

} // namespace zoo
