/*
 * Makes objects, primitives, camera poses and templates for the scene's builders, and tests
 * templates before play. Child sets the layer and place of a new object, and Solid adds a coloured
 * mesh to one. FrameCamera reads two poses from content through ReadPose, which refuses directions
 * that give no usable rotation. Layers pass from parent to child at the moment of creation, so a
 * parent needs its layer before its children are made.
 */
#include "scene/ScenePieces.h"

#include "engine/math/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/VirtualCamera.h"
#include "scene/ContentNode.h"
#include "scene/UiLayout.h"

#include <cmath>

namespace zoo {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

struct ContentPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView;
};

// Offsets become world points by adding `origin`. With origin (10, 0, 0), position (0, 5, -10) and
// look-at (0, 0, 0), the camera stands at (10, 5, -10) and faces along (0, -5, 10). Errors name
// "lookAt" when the node has it, otherwise the position field.
ContentPose ReadPose(const ContentNode& node, Vector3 origin, std::string_view positionKey, Vector3 lookAt) {
    const Vector3 position = origin + node[positionKey].Vector3();
    const Vector3 target = origin + (node.Has("lookAt") ? node["lookAt"].Vector3() : lookAt);
    const Vector3 forward = target - position;
    const float length = forward.Magnitude();
    if (!(length > 0.01f)) {
        (node.Has("lookAt") ? node["lookAt"] : node[positionKey])
            .Fail("the camera looks at its own position");
    }
    // Straight up or down leaves the picture's up undefined.
    if (std::abs(forward.y) > 0.999f * length) {
        (node.Has("lookAt") ? node["lookAt"] : node[positionKey])
            .Fail("the camera looks straight up or down");
    }
    return {position, Quaternion::LookRotation(forward), node["fieldOfView"].Between(0, 180)};
}

} // namespace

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

void FrameCamera(engine::VirtualCamera& camera, const ContentNode& node, Vector3 origin,
                 std::string_view positionKey, Vector3 lookAt) {
    const ContentPose landscape = ReadPose(node, origin, positionKey, lookAt);
    engine::Transform& transform = camera.GetTransform();
    transform.SetPosition(landscape.position);
    transform.SetRotation(landscape.rotation);
    camera.SetFieldOfView(landscape.fieldOfView);
    // The "portrait" object is required. Without a "lookAt" of its own it falls back to the
    // `lookAt` argument, not to the landscape node's value.
    const ContentPose portrait = ReadPose(node["portrait"], origin, positionKey, lookAt);
    const engine::Transform* parent = transform.Parent();
    // The landscape pose is set in world space, but the portrait pose is stored relative to the
    // parent. Under an unrotated, unscaled parent at (10, 0, 0), world point (10, 5, -10) becomes
    // (0, 5, -10). The parent therefore has to be in place before this call.
    const Vector3 localPosition =
        parent ? parent->InverseTransformPoint(portrait.position) : portrait.position;
    const Quaternion localRotation =
        parent ? parent->Rotation().Inverse() * portrait.rotation : portrait.rotation;
    camera.SetPortraitPose(localPosition, localRotation, portrait.fieldOfView);
}

void LookFrom(engine::Transform& camera, engine::Vector3 position, engine::Vector3 target) {
    camera.SetPosition(position);
    camera.LookRotation(target - position);
}

engine::Template LayeredTemplate(std::string name, std::function<void(GameObject&)> build) {
    return engine::Template(std::move(name), [build = std::move(build)](GameObject& root) {
        // The layer is set before `build` runs because Child copies it from the parent. A root
        // without a parent keeps the layer it has.
        if (engine::Transform* parent = root.GetTransform().Parent()) {
            root.SetLayer(parent->GetGameObject().Layer());
        }
        build(root);
    });
}

void TryOnce(engine::Scene& scene, const engine::Template& piece,
             const std::function<void(engine::GameObject&)>& then) {
    engine::GameObject& holder = scene.CreateGameObject("Check " + piece.Name());
    // The holder is switched off before the copy is created under it, so the copy is inactive from
    // its first component on.
    holder.SetActive(false);
    engine::GameObject& root = scene.CreateGameObject(piece.Name(), &holder.GetTransform());
    piece.Build(root);
    // This runs before `then`, so whatever `then` adds is not covered by this check.
    UiLayout::RequireAnimatedChildren(root);
    if (then) {
        then(root);
    }
    scene.Destroy(holder);
}

} // namespace zoo
