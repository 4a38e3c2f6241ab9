#include "engine/scene/MeshRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// The same mapping as Transform::TransformPoint: world position, rotation and lossy scale.
Matrix4x4 MeshRenderer::WorldMatrix() const {
    const Transform& transform = GetTransform();
    return Matrix4x4::TRS(transform.Position(), transform.Rotation(), transform.LossyScale());
}

int MeshRenderer::Layer() const {
    return GetGameObject().Layer();
}

} // namespace engine
