#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

#include <string>

// Pieces for tests of one component on a scene of its own, where the game's scene would hide what
// the component does by itself.
namespace zoo::test {

// A UI object under `parent`, anchored at the parent's centre.
engine::GameObject& UiObject(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                             engine::Vector2 position = {}, engine::Vector2 size = {100, 100});
// The same with an image and a button on it.
engine::Button& UiButton(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                         engine::Vector2 position = {}, engine::Vector2 size = {120, 80});

} // namespace zoo::test
