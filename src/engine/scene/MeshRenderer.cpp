#include "engine/scene/MeshRenderer.h"

#include "engine/scene/GameObject.h"

namespace engine {

Matrix4x4 MeshRenderer::WorldMatrix() const {
    return Matrix4x4::LocalToWorld(GetTransform());
}

int MeshRenderer::Layer() const {
    return GetGameObject().Layer();
}

} // namespace engine
