#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Template.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Scene;
class Transform;
class VirtualCamera;
} // namespace engine

namespace zoo {

// Small helpers the builders share to place objects of the scene.

// A child object on the parent's layer.
engine::GameObject& Child(engine::GameObject& parent, const std::string& name, engine::Vector3 position = {});

// A solid primitive under `parent`; rotation in Euler degrees.
void Solid(engine::GameObject& parent, const std::string& name, engine::PrimitiveShape shape,
           engine::Vector3 position, engine::Vector3 scale, engine::Color color,
           engine::Vector3 rotation = {}, int sortingOrder = 0);

// Places a camera at `position` looking at `target`.
void LookFrom(engine::Transform& camera, engine::Vector3 position, engine::Vector3 target);

class ContentNode;

// Frames a virtual camera from its content node: `positionKey` and "lookAt" (offsets from `origin`,
// "lookAt" `lookAt` when left out) and "fieldOfView" place it for landscape views, and the same
// fields of its "portrait" object for views narrower than tall. Throws ContentError naming the field
// when one is missing or out of range, or when a pose looks at its own spot or straight up or down.
void FrameCamera(engine::VirtualCamera& camera, const ContentNode& node, engine::Vector3 origin,
                 std::string_view positionKey, engine::Vector3 lookAt = {});

// A template whose objects take the layer of the parent they are made under, so a model made
// under the box stage or the picture renderer is drawn only by that stage's camera.
engine::Template LayeredTemplate(std::string name, std::function<void(engine::GameObject&)> build);

// Builds what the game makes only in play (a popup, a health bar) once under an inactive holder, so
// that none of its views wakes, then throws it away: bad content in it stops the start instead.
// `then` may build more into the copy before it goes.
void TryOnce(engine::Scene& scene, const engine::Template& piece,
             const std::function<void(engine::GameObject&)>& then = {});

} // namespace zoo
