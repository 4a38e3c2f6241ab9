#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Template.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace zoo {

class ContentNode;

// A low-poly figure made of primitives, as content describes it: each part a shape with its
// placement and colour, all under one "Model" object so an animator can move the figure as a whole.
class ModelRecipe {
public:
    struct Part {
        std::string name;
        engine::PrimitiveShape shape = engine::PrimitiveShape::Box;
        engine::Vector3 position;
        engine::Vector3 rotation; // euler degrees
        engine::Vector3 scale = engine::Vector3::One();
        engine::Color color;
        int sortingOrder = 0; // below 0 draws under the figures standing on it
    };

    // Reads an array of parts; throws ContentError naming the bad field.
    static ModelRecipe Read(const ContentNode& parts);
    // Reads one part: "shape", "position" and "color", and optional "name", "rotation", "scale" and
    // "sortingOrder".
    static Part ReadPart(const ContentNode& entry, std::string fallbackName);
    static engine::PrimitiveShape ReadShape(const ContentNode& name);

    void AddPart(Part part) { parts.push_back(std::move(part)); }
    const std::vector<Part>& Parts() const { return parts; }

    // Builds the figure under `root` as a child named "Model", scaled uniformly; returns that child.
    engine::GameObject& Build(engine::GameObject& root, float scale = 1) const;

private:
    std::vector<Part> parts;
};

} // namespace zoo
