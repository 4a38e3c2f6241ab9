#pragma once

#include <map>
#include <string>

namespace engine {
class GameObject;
class RenderTexture;
class Transform;
} // namespace engine

namespace zoo {

class ContentNode;

// Builds a tree of UI objects from a layout node of content:
//   { "name": "Panel", "anchor": [0.5, 0.5] | "anchorMin"/"anchorMax", "pivot": [x, y],
//     "position": [x, y], "size": [w, h], "stretch": true, "scale": [x, y], "active": false,
//     "image": { "shape": "RoundedRect", "color": "#RRGGBB", "radius": 24, "fill": 1,
//                "fillMethod": "Horizontal", "raycast": true },
//     "text": { "text": "...", "size": 40, "color": "#RRGGBB", "align": "MiddleCenter", "bold": true },
//     "rawImage": { "texture": "AnimalRender", "color": "#FFFFFF" },
//     "button": true, "group": { "alpha": 1, "interactable": true, "blocksTouches": true },
//     "children": [ ... ] }
// Raw images name their render texture in `textures`. Errors name the file and the field.
class UiLayout {
public:
    using TextureTable = std::map<std::string, engine::RenderTexture*, std::less<>>;

    static engine::GameObject& Build(const ContentNode& node, engine::Transform& parent,
                                     const TextureTable& textures = {});
    // The same onto an object made elsewhere (a template's root); the node's "name" is not used.
    static void Apply(const ContentNode& node, engine::GameObject& object, const TextureTable& textures = {});
    // Remembers which layout `root` was built from, so that a missing control names its file and field.
    static void MarkSource(engine::GameObject& root, const ContentNode& node);

    // The object of that name below `root` (depth first); throws ContentError naming the layout's
    // file and field when a control the game needs is missing.
    static engine::GameObject& Require(engine::GameObject& root, const std::string& name);
    template <class T> static T& RequireComponent(engine::GameObject& root, const std::string& name);

private:
    static engine::GameObject& BuildNode(const ContentNode& node, engine::Transform& parent,
                                         const TextureTable& textures);
    static void ApplyNode(const ContentNode& node, engine::GameObject& object, const TextureTable& textures);
    [[noreturn]] static void FailLayout(const engine::GameObject& root, const std::string& problem);
};

} // namespace zoo

#include "engine/GameObject.h"
#include "scene/ContentError.h"

namespace zoo {

template <class T> T& UiLayout::RequireComponent(engine::GameObject& root, const std::string& name) {
    engine::GameObject& object = Require(root, name);
    T* component = object.GetComponent<T>();
    if (!component) {
        FailLayout(root, "\"" + name + "\" lacks the component the game needs");
    }
    return *component;
}

} // namespace zoo
