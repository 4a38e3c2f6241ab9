/*
 * Passes a component's requests on to its owning object and that object's scene, so owner must be
 * set before any of these calls.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"

namespace engine {

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

Scene& Component::GetScene() const {
    return owner->GetScene();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    // Here only the flag changes, without a call to the scene.
    if (!owner->ActiveInHierarchy() || destroyRequested) {
        return;
    }
    Scene& scene = owner->GetScene();
    if (value) {
        // A component disabled since its creation may not have awoken yet, so its first enabling
        // goes through Wake instead of Enable.
        if (!awoken) {
            scene.Wake(*this);
        } else {
            scene.Enable(*this);
        }
    } else {
        scene.Disable(*this);
    }
}

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
    Scene& scene = owner->GetScene();
    return scene.coroutines.Start(this, std::move(routine), scene.gameTime, scene.frameCount);
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    owner->GetScene().coroutines.Stop(handle);
}

void Component::StopAllCoroutines() {
    owner->GetScene().coroutines.StopAllOf(this);
}

} // namespace engine
