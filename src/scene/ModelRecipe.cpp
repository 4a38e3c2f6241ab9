/*
 * Turns the part lists in content into figures in the scene, in two separate steps. Read checks
 * the part count and converts each entry through ReadPart and ReadShape, and a bad entry throws
 * before any object exists. Build then makes the objects from the stored parts and changes nothing
 * in the recipe, so one recipe can be built many times.
 */
#include "scene/ModelRecipe.h"

#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "scene/ContentNode.h"

namespace zoo {

namespace {
// Every figure is built three times an enclosure; the game's models have fewer than twenty parts.
constexpr std::size_t MaxParts = 64;
} // namespace

ModelRecipe ModelRecipe::Read(const ContentNode& node) {
    ModelRecipe recipe;
    if (node.Size() == 0) {
        node.Fail("a model needs at least one part");
    }
    if (node.Size() > MaxParts) {
        node.Fail("a model has at most " + std::to_string(MaxParts) + " parts, found " +
                  std::to_string(node.Size()));
    }
    for (std::size_t i = 0; i < node.Size(); ++i) {
        // An unnamed part is called after its index: the third one becomes "Part2".
        recipe.parts.push_back(ReadPart(node.At(i), "Part" + std::to_string(i)));
    }
    return recipe;
}

ModelRecipe::Part ModelRecipe::ReadPart(const ContentNode& entry, std::string fallbackName) {
    Part part;
    part.name = entry.String("name", std::move(fallbackName));
    part.shape = ReadShape(entry["shape"]);
    part.position = entry["position"].Vector3();
    if (const auto rotation = entry.Optional("rotation")) {
        part.rotation = rotation->Vector3();
    }
    // Without this field the part keeps the scale of one set in Part.
    if (const auto scale = entry.Optional("scale")) {
        part.scale = scale->Vector3();
    }
    part.color = entry["color"].Color();
    part.sortingOrder = entry.Int("sortingOrder", 0);
    return part;
}

engine::PrimitiveShape ModelRecipe::ReadShape(const ContentNode& name) {
    const auto shape = engine::Mesh::ShapeFromName(name.String());
    if (!shape) {
        name.Fail("unknown shape \"" + name.String() + "\"");
    }
    // Fail throws, so the optional holds a value here.
    return *shape;
}

engine::GameObject& ModelRecipe::Build(engine::GameObject& root, float scale) const {
    engine::Scene& scene = root.GetScene();
    engine::GameObject& model = scene.CreateGameObject("Model", &root.GetTransform());
    model.SetLayer(root.Layer());
    // The uniform scale sits on the parent, so it stretches the distances between parts as well as
    // the parts: with a scale of 2, a part at height 1.5 ends up at 3.
    model.GetTransform().SetLocalScale(engine::Vector3::One() * scale);
    for (const Part& part : parts) {
        engine::GameObject& piece = scene.CreateGameObject(part.name, &model.GetTransform());
        piece.SetLayer(root.Layer());
        engine::Transform& t = piece.GetTransform();
        t.SetLocalPosition(part.position);
        t.SetLocalRotation(engine::Quaternion::Euler(part.rotation));
        t.SetLocalScale(part.scale);
        auto& renderer = piece.AddComponent<engine::MeshRenderer>();
        renderer.SetShape(part.shape);
        renderer.SetColor(part.color);
        renderer.SetSortingOrder(part.sortingOrder);
    }
    return model;
}

} // namespace zoo
