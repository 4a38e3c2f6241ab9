#pragma once

#include "engine/anim/FeedbackEffect.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "scene/ContentNode.h"
#include "scene/ModelRecipe.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace zoo {

class EnclosureView;
class IslandView;
struct SceneContent;
struct Species;

// A mark over a pen (food, exclamation, skull): its parts and the loop that draws the eye to it.
struct MarkRecipe {
    ModelRecipe model;
    engine::FeedbackMotion motion = engine::FeedbackMotion::Bob;
    float amplitude = 0;
    float frequency = 0;

    static MarkRecipe Read(const ContentNode& node);
};

// Parts set around an island's edge on an ellipse of `reach` times its size, one every `stepRadians`.
struct IslandRing {
    int count = 0;
    float firstRadians = 0;
    float stepRadians = 0;
    float reach = 0;

    static IslandRing Read(const ContentNode& node);
    float Angle(int index) const { return static_cast<float>(index) * stepRadians + firstRadians; }
};

// The geometry of every island, from models.json's "island": the ground layers sized to the island,
// the trees around its edge and the lock clouds over an island still closed.
struct IslandRecipe {
    struct GroundLayer {
        ModelRecipe::Part part; // its scale's x and z are the island's size plus `margin`
        float margin = 0;
        bool islandColor = false; // the island's own colour from islands.json
    };
    struct LockClouds {
        engine::Vector3 position;
        IslandRing ring;
        float rise = 0;         // every other puff sits this much higher
        ModelRecipe::Part puff; // its scale's x and z are the island's size times `width`
        float width = 0;
    };

    std::vector<GroundLayer> ground;
    IslandRing trees;
    ModelRecipe tree;
    LockClouds lockClouds;

    static IslandRecipe Read(const ContentNode& node);
};

// One enclosure: its look and layout from islands.json's "enclosure", its geometry from models.json's.
struct EnclosureRecipe {
    struct Rail {
        std::string name;
        float y = 0;
    };

    explicit EnclosureRecipe(ContentNode closeUp) : closeUp(std::move(closeUp)) {}

    float plot = 0; // the square's side
    engine::Color groundColor;
    engine::Color fenceColor;
    float animalScale = 1;
    std::vector<engine::Vector3> slots;
    std::vector<float> slotYaws;
    ContentNode closeUp; // the close-up camera's poses

    ModelRecipe::Part ground; // its scale's x and z are the plot
    std::vector<Rail> rails;
    float railThickness = 0;
    ModelRecipe::Part post; // at the corners and between them, `postsPerSide` along each side
    int postsPerSide = 0;
    ModelRecipe::Part sign; // its z counts from the back fence
    float hudGap = 0;       // between a figure's head and its health bar, at any figure scale
    float colliderY = 0;
    float colliderHeight = 0;
    float marksLowest = 0;
    float marksAbove = 0; // over the tallest figure
    MarkRecipe exclamation;
    MarkRecipe skull;
    MarkRecipe food;

    static EnclosureRecipe Read(const ContentNode& look, const ContentNode& geometry);
};

// Both recipes, read from the scene's content; throws ContentError naming the file and the field.
struct IslandRecipes {
    IslandRecipe island;
    EnclosureRecipe enclosure;

    static IslandRecipes Read(const SceneContent& content);
};

// An island as islands.json lists it (`node`), with its ground, trees, overview camera, lock clouds
// when `locked`, and its view; the enclosures go on it with BuildEnclosure.
IslandView& BuildIsland(engine::Scene& scene, const IslandRecipe& recipe, const ContentNode& node, int index,
                        bool locked);

// An enclosure of `species` on `island` at `position`: ground, fence, sign, close-up camera, the
// slots with their figures (inactive until an animal moves in), the marks and the view that joins them.
EnclosureView& BuildEnclosure(engine::GameObject& island, const EnclosureRecipe& recipe,
                              const Species& species, engine::Vector3 position);

// A mark named `name` under `marks`, inactive, its effect looping once it plays.
engine::FeedbackEffect& BuildMark(engine::GameObject& marks, const std::string& name,
                                  const MarkRecipe& recipe);

} // namespace zoo
