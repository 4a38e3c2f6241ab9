#pragma once

#include <map>
#include <optional>
#include <string>

namespace engine {
class GameObject;
class RenderTexture;
class Transform;
} // namespace engine

#include "scene/ContentNode.h"

namespace zoo {

// Builds a tree of UI objects from a layout node of content:
//   { "name": "Panel", "anchor": [0.5, 0.5] | "anchorMin"/"anchorMax", "pivot": [x, y],
//     "position": [x, y], "size": [w, h], "stretch": true, "scale": [x, y], "active": false,
//     "image": { "shape": "RoundedRect", "color": "#RRGGBB", "radius": 24, "fill": 1,
//                "fillMethod": "Horizontal", "raycast": true },
//     "text": { "text": "...", "size": 40, "color": "#RRGGBB", "align": "MiddleCenter", "bold": true,
//               "role": "caption" },
//     "rawImage": { "texture": "AnimalRender", "color": "#FFFFFF" },
//     "button": true, "group": { "alpha": 1, "interactable": true, "blocksTouches": true },
//     "children": [ ... ] }
// Raw images name their render texture in `textures`. Errors name the file and the field.
//
// A layout's portrait placements, when given, map the path of an object below the layout's root
// ("Panel/ClaimButton"; "." is the root itself) to the placement it takes under a portrait canvas:
//   { "anchor" | "anchorMin"/"anchorMax", "pivot", "position", "size", "stretch": true }
// Fields left out keep the landscape value.
class UiLayout {
public:
    using TextureTable = std::map<std::string, engine::RenderTexture*, std::less<>>;

    static engine::GameObject& Build(const ContentNode& node, engine::Transform& parent,
                                     const TextureTable& textures = {},
                                     const std::optional<ContentNode>& portrait = std::nullopt);
    // The same onto an object made elsewhere (a template's root); the node's "name" is not used.
    static void Apply(const ContentNode& node, engine::GameObject& object, const TextureTable& textures = {},
                      const std::optional<ContentNode>& portrait = std::nullopt);
    // Throw ContentError unless `portrait` is a set of portrait placements as above, and unless each of
    // its paths names an object of `layout`.
    static void CheckPortrait(const ContentNode& portrait);
    static void CheckPortraitPaths(const ContentNode& layout, const ContentNode& portrait);
    // Remembers which layout `root` was built from, so that a missing control names its file and field.
    static void MarkSource(engine::GameObject& root, const ContentNode& node);

    // The object of that name below `root` (depth first); throws ContentError naming the layout's
    // file and field when a control the game needs is missing.
    static engine::GameObject& Require(engine::GameObject& root, const std::string& name);
    template <class T> static T& RequireComponent(engine::GameObject& root, const std::string& name);
    // Throws ContentError naming the layout when a clip of an animator at or below `root` moves a
    // child the layout lacks: the animation would do nothing and warn in play instead.
    static void RequireAnimatedChildren(engine::GameObject& root);
    // Throws ContentError with `problem`, naming the layout that `root` was built from.
    [[noreturn]] static void FailLayout(const engine::GameObject& root, const std::string& problem);

private:
    static engine::GameObject& BuildNode(const ContentNode& node, engine::Transform& parent,
                                         const TextureTable& textures,
                                         const std::optional<ContentNode>& portrait, const std::string& path);
    static void ApplyNode(const ContentNode& node, engine::GameObject& object, const TextureTable& textures,
                          const std::optional<ContentNode>& portrait, const std::string& path);
};

} // namespace zoo

#include "engine/scene/GameObject.h"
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
