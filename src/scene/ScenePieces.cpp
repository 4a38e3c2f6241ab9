/*
 * Shared steps for placing objects in a scene. Solid builds on Child, so a primitive takes its
 * parent's layer and its position before its own scale, rotation and look are set. LayeredTemplate
 * copies the layer for template roots in the same way, and TryOnce runs a template's build on a
 * throwaway copy.
 */
#include "scene/ScenePieces.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace zoo {

using engine::GameObject;

GameObject& Child(GameObject& parent, const std::string& name, engine::Vector3 position) {
    GameObject& child = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
    child.SetLayer(parent.Layer());
    child.GetTransform().SetLocalPosition(position);
    return child;
}

void Solid(GameObject& parent, const std::string& name, engine::PrimitiveShape shape,
           engine::Vector3 position, engine::Vector3 scale, engine::Color color, engine::Vector3 rotation,
           int sortingOrder) {
    GameObject& piece = Child(parent, name, position);
    piece.GetTransform().SetLocalScale(scale);
    piece.GetTransform().SetLocalRotation(engine::Quaternion::Euler(rotation));
    auto& renderer = piece.AddComponent<engine::MeshRenderer>();
    renderer.SetShape(shape);
    renderer.SetColor(color);
    renderer.SetSortingOrder(sortingOrder);
}

void LookFrom(engine::Transform& camera, engine::Vector3 position, engine::Vector3 target) {
    camera.SetPosition(position);
    // The view direction is the difference of two world points: from (0, 10, -10) to (0, 0, 0) it
    // is (0, -10, 10).
    camera.LookRotation(target - position);
}

engine::Template LayeredTemplate(std::string name, std::function<void(GameObject&)> build) {
    return engine::Template(std::move(name), [build = std::move(build)](GameObject& root) {
        if (engine::Transform* parent = root.GetTransform().Parent()) {
            root.SetLayer(parent->GetGameObject().Layer());
        }
        // The layer has to be set before this call, because Child copies the parent's layer at the
        // moment it creates an object and does not follow later changes.
        build(root);
    });
}

void TryOnce(engine::Scene& scene, const engine::Template& piece,
             const std::function<void(engine::GameObject&)>& then) {
    engine::GameObject& holder = scene.CreateGameObject("Check " + piece.Name());
    holder.SetActive(false);
    engine::GameObject& root = scene.CreateGameObject(piece.Name(), &holder.GetTransform());
    piece.Build(root);
    if (then) {
        then(root);
    }
    scene.Destroy(holder);
}

} // namespace zoo
