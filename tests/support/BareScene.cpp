/*
 * Builds UI objects straight into a scene, without the game's own layout: the plain object gets
 * its rectangle, position and size, and the button starts from that same object.
 */
#include "support/BareScene.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace zoo::test {

engine::GameObject& UiObject(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                             engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

engine::Button& UiButton(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                         engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject& object = UiObject(scene, name, parent, position, size);
    object.AddComponent<engine::Image>();
    // The button is returned, not its object, since tests mostly work with the component.
    return object.AddComponent<engine::Button>();
}

} // namespace zoo::test
