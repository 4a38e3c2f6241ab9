// The islands with their ground, trees, cameras and lock clouds, and the enclosures on them: fences,
// slots with the species' figures, the condition marks and the close-up camera of each.
#include "scene/IslandBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/input/Selectable.h"
#include "engine/input/SelectionCollider.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/IslandView.h"
#include "scene/ControllerLibrary.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "views/EnclosureView.h"
#include "views/LookAtCamera.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace zoo {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Every enclosure of the game holds three animals.
constexpr std::size_t SlotsPerEnclosure = 3;
// Enough for any island's edge; each piece is drawn every frame.
constexpr int MaxRingCount = 64;

// Names are compared exactly, so "bob" is refused. The function relies on Fail not returning, as
// no motion is left to return after it.
engine::FeedbackMotion ReadMotion(const ContentNode& node) {
    const std::string name = node.String();
    for (const auto& [motionName, motion] :
         {std::pair{"Bob", engine::FeedbackMotion::Bob}, std::pair{"Pulse", engine::FeedbackMotion::Pulse},
          std::pair{"Spin", engine::FeedbackMotion::Spin},
          std::pair{"Shake", engine::FeedbackMotion::Shake}}) {
        if (name == motionName) {
            return motion;
        }
    }
    node.Fail("unknown motion \"" + name + "\" (Bob, Pulse, Spin or Shake)");
}

// Both ends are allowed: from 2 to 32, the counts 2 and 32 pass while 1 and 33 fail. The counts
// read here drive the building loops, so the limit also bounds how many objects those make.
int ReadCount(const ContentNode& node, int low, int high) {
    const int count = node.Int();
    if (count < low || count > high) {
        node.Fail("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return count;
}

// A part's shape and drawing order under the given name; the builder places, sizes and colours it.
ModelRecipe::Part ReadShaped(const ContentNode& node, std::string name) {
    ModelRecipe::Part part;
    part.name = std::move(name);
    part.shape = ModelRecipe::ReadShape(node["shape"]);
    part.sortingOrder = node.Int("sortingOrder", 0);
    return part;
}

// Only the height goes into the part's scale. The width and depth depend on the island, so
// BuildIsland works them out from its size and this margin.
IslandRecipe::GroundLayer ReadGroundLayer(const ContentNode& node) {
    IslandRecipe::GroundLayer layer;
    layer.part = ReadShaped(node, node["name"].String());
    layer.part.position = node["position"].Vector3();
    layer.part.scale.y = node["height"].Between(0, 1000);
    layer.margin = node.AtLeast("margin", 0, 0);
    const ContentNode color = node["color"];
    // The string test comes first, so a colour written in another form is not read as a string.
    // The word "island" leaves the part's colour unread, and BuildIsland takes the island's own
    // instead.
    layer.islandColor = color.Value().IsString() && color.String() == "island";
    if (!layer.islandColor) {
        layer.part.color = color.Color();
    }
    return layer;
}

// Shape, rotation and drawing order come from the part, the rest from the caller. The zoo:: is
// needed: inside this unnamed namespace a plain Solid finds only the two overloads here, which
// hide the one being called.
void Solid(GameObject& parent, const ModelRecipe::Part& part, const std::string& name, Vector3 position,
           Vector3 scale, Color color) {
    zoo::Solid(parent, name, part.shape, position, scale, color, part.rotation, part.sortingOrder);
}

// Places a part exactly as its recipe has it, for models whose parts need no fitting to an island
// or plot.
void Solid(GameObject& parent, const ModelRecipe::Part& part) {
    Solid(parent, part, part.name, part.position, part.scale, part.color);
}

// The game joins each enclosure of its islands to the view of that species on the same island, and
// the guide's first lesson points at the Zebra on island 0: an island's views are its enclosures.
void CheckEnclosures(const ContentNode& list, const IslandData& island, std::size_t index) {
    // The comparison runs both ways. The first loop proves that the list has no repeats and
    // nothing the game lacks, the second that nothing is left out, so on return each expected
    // species has exactly one entry. The order of the list does not matter.
    std::set<AnimalKind> expected;
    for (const auto& enclosure : island.Enclosures()) {
        expected.insert(enclosure->AnimalKind());
    }
    std::set<AnimalKind> kinds;
    for (std::size_t j = 0; j < list.Size(); ++j) {
        const ContentNode kind = list.At(j)["kind"];
        // insert reports false when the species is already in the set, which is how a repeat is
        // noticed.
        if (!kinds.insert(kind.Kind()).second) {
            kind.Fail("a second " + kind.String() + " enclosure");
        }
        if (!expected.contains(kind.Kind())) {
            kind.Fail("island " + std::to_string(index) + " of the game has no " + kind.String() +
                      " enclosure");
        }
    }
    for (const AnimalKind kind : expected) {
        if (!kinds.contains(kind)) {
            // A missing enclosure has no entry of its own to blame, so the failure is put on the
            // whole list.
            list.Fail("island " + std::to_string(index) + " needs its " + std::string(AnimalKindName(kind)) +
                      " enclosure");
        }
    }
}

} // namespace

MarkRecipe MarkRecipe::Read(const ContentNode& node) {
    MarkRecipe mark;
    mark.model = ModelRecipe::Read(node["model"]);
    mark.motion = ReadMotion(node["motion"]);
    mark.amplitude = node["amplitude"].Between(0, 100);
    mark.frequency = node["frequency"].Between(0, 100);
    return mark;
}

// A count of 0 is valid and gives a ring without pieces. The reach is a factor of the island's
// size, not a distance: on an island 10 wide, a reach of 0.4 puts the piece at angle 0 at 4 from
// the centre.
IslandRing IslandRing::Read(const ContentNode& node) {
    IslandRing ring;
    ring.count = ReadCount(node["count"], 0, MaxRingCount);
    ring.firstRadians = node.Float("firstRadians", 0);
    ring.stepRadians = node["stepRadians"].Float();
    ring.reach = node["reach"].Between(0, 10);
    return ring;
}

// Reads the look shared by all islands; what differs between them, such as place, size and camera,
// stays in each island's own node and is read by BuildIsland.
IslandRecipe IslandRecipe::Read(const ContentNode& node) {
    IslandRecipe recipe;
    const ContentNode ground = node["ground"];
    if (ground.Size() == 0) {
        ground.Fail("an island needs at least one ground layer");
    }
    for (std::size_t i = 0; i < ground.Size(); ++i) {
        recipe.ground.push_back(ReadGroundLayer(ground.At(i)));
    }
    const ContentNode trees = node["trees"];
    // The ring's fields stand beside "model" in the same node, so that node is read twice. The
    // lock clouds do the same with "puff".
    recipe.trees = IslandRing::Read(trees);
    recipe.tree = ModelRecipe::Read(trees["model"]);

    const ContentNode clouds = node["lockClouds"];
    recipe.lockClouds.position = clouds["position"].Vector3();
    recipe.lockClouds.ring = IslandRing::Read(clouds);
    recipe.lockClouds.rise = clouds.Float("rise", 0);
    const ContentNode puff = clouds["puff"];
    recipe.lockClouds.puff = ReadShaped(puff, puff["name"].String());
    recipe.lockClouds.puff.color = puff["color"].Color();
    recipe.lockClouds.puff.scale.y = puff["height"].Between(0, 1000);
    // A factor of the island's size, as the ring's reach is, while the puff's height above is an
    // absolute measure.
    recipe.lockClouds.width = puff["width"].Between(0, 10);
    return recipe;
}

// An enclosure is described in two places: look holds the plot, colours, slots and camera,
// geometry the fences, sign, collider and marks. The slots of the one and the "slotYaws" of the
// other belong together by index.
EnclosureRecipe EnclosureRecipe::Read(const ContentNode& look, const ContentNode& geometry) {
    EnclosureRecipe recipe(look["camera"]);
    recipe.plot = look.Between("size", 5.6f, 0, 1000);
    recipe.groundColor = look["groundColor"].Color();
    recipe.fenceColor = look["fenceColor"].Color();
    const ContentNode slots = look["slots"];
    // The figures are modelled life-sized against the fences; the island view needs them larger to read.
    recipe.animalScale = look.Between("animalScale", 1, 0.1f, 10);
    if (slots.Size() != SlotsPerEnclosure) {
        slots.Fail("an enclosure has " + std::to_string(SlotsPerEnclosure) + " slots, found " +
                   std::to_string(slots.Size()));
    }
    const ContentNode yaws = geometry["slotYaws"];
    // Checked before the loop below, which reads both lists with one index.
    if (yaws.Size() != slots.Size()) {
        yaws.Fail("one turn for each of the " + std::to_string(slots.Size()) + " slots, found " +
                  std::to_string(yaws.Size()));
    }
    for (std::size_t s = 0; s < slots.Size(); ++s) {
        recipe.slots.push_back(slots.At(s).Vector3());
        recipe.slotYaws.push_back(yaws.At(s).Float());
    }

    const ContentNode ground = geometry["ground"];
    recipe.ground = ReadShaped(ground, "Ground");
    // The ground is centred on the enclosure, and only its y and height are read. BuildEnclosure
    // stretches it to the plot in x and z.
    recipe.ground.position = {0, ground["y"].Float(), 0};
    recipe.ground.scale.y = ground["height"].Between(0, 1000);
    recipe.ground.color = recipe.groundColor;

    const ContentNode rails = geometry["rails"];
    for (std::size_t i = 0; i < rails.Size(); ++i) {
        recipe.rails.push_back({rails.At(i)["name"].String(), rails.At(i)["y"].Float()});
    }
    recipe.railThickness = geometry["railThickness"].Between(0, 100);
    const ContentNode posts = geometry["posts"];
    recipe.post = ReadShaped(posts, posts["name"].String());
    recipe.post.scale = posts["scale"].Vector3();
    recipe.post.position.y = posts["y"].Float();
    // A post at either corner of a side, and the rest evenly between.
    recipe.postsPerSide = ReadCount(posts["perSide"], 2, 32);

    // The sign's view finds the board by this name.
    recipe.sign = ModelRecipe::ReadPart(geometry["sign"], "Sign");
    recipe.sign.name = "Sign";
    recipe.hudGap = geometry["hudGap"].Between(0, 100);

    const ContentNode collider = geometry["collider"];
    recipe.colliderY = collider["y"].Float();
    recipe.colliderHeight = collider["height"].Between(0, 1000);

    const ContentNode marks = geometry["marks"];
    recipe.marksLowest = marks["lowest"].Float();
    recipe.marksAbove = marks["above"].Float();
    recipe.exclamation = MarkRecipe::Read(marks["exclamation"]);
    recipe.skull = MarkRecipe::Read(marks["skull"]);
    recipe.food = MarkRecipe::Read(marks["food"]);
    return recipe;
}

// The island recipe comes from the models content alone, while the enclosure recipe joins the
// "enclosure" entries of the islands and the models content.
IslandRecipes IslandRecipes::Read(const SceneContent& content) {
    return {IslandRecipe::Read(content.models["island"]),
            EnclosureRecipe::Read(content.islands["enclosure"], content.models["enclosure"])};
}

// Everything but the island itself is a child of it, so ground, trees and clouds are placed
// relative to its centre. The returned view belongs to the island object, and BuildIslands hangs
// the enclosures on that same object.
IslandView& BuildIsland(engine::Scene& scene, const IslandRecipe& recipe, const ContentNode& node, int index,
                        bool locked) {
    const Vector3 center = node["position"].Vector3();
    GameObject& island = scene.CreateGameObject(node["name"].String());
    island.GetTransform().SetLocalPosition(center);
    // The size lies flat: its x is the extent along X and its y the extent along Z.
    const engine::Vector2 size = node["size"].Vector2();
    for (const IslandRecipe::GroundLayer& layer : recipe.ground) {
        const Color color = layer.islandColor ? node["color"].Color() : layer.part.color;
        // The margin is added once to the full size: 10 with a margin of 2 gives 12, which is 1
        // past each edge of a centred layer. A margin of 0 ends flush with the island.
        Solid(island, layer.part, layer.part.name, layer.part.position,
              {size.x + layer.margin, layer.part.scale.y, size.y + layer.margin}, color);
    }
    for (int t = 0; t < recipe.trees.count; ++t) {
        const float angle = recipe.trees.Angle(t);
        // Size times reach is taken for each axis on its own, so on an island longer than it is
        // wide the trees stand on an ellipse that follows its shape.
        const Vector3 spot{std::cos(angle) * size.x * recipe.trees.reach, 0,
                           std::sin(angle) * size.y * recipe.trees.reach};
        for (const ModelRecipe::Part& part : recipe.tree.Parts()) {
            // A tree has no object of its own: its parts hang directly on the island, moved by the
            // tree's spot. The tree's number at the end of the name tells the parts of one tree
            // from those of the next.
            Solid(island, part, part.name + std::to_string(t), spot + part.position, part.scale, part.color);
        }
    }

    GameObject& cameraHolder = Child(island, "IslandCamera");
    auto& islandCam = cameraHolder.AddComponent<engine::VirtualCamera>();
    islandCam.SetPriority(0); // the camera focus raises the current island's camera
    FrameCamera(islandCam, node["camera"], center, "position");

    if (locked) {
        const IslandRecipe::LockClouds& clouds = recipe.lockClouds;
        GameObject& lock = Child(island, "LockClouds", clouds.position);
        for (int k = 0; k < clouds.ring.count; ++k) {
            const float angle = clouds.ring.Angle(k);
            // Every second puff is raised: with a rise of 0.5 the heights run 0, 0.5, 0, 0.5.
            // Width and depth scale with the island, so the same recipe covers a small island and
            // a large one.
            Solid(lock, clouds.puff, clouds.puff.name + std::to_string(k),
                  {std::cos(angle) * size.x * clouds.ring.reach, static_cast<float>(k % 2) * clouds.rise,
                   std::sin(angle) * size.y * clouds.ring.reach},
                  {size.x * clouds.width, clouds.puff.scale.y, size.y * clouds.width}, clouds.puff.color);
        }
    }
    auto& islandAnimator = island.AddComponent<engine::Animator>();
    // The controller must get the same flag that decided on the clouds above, since it animates
    // "LockClouds" only on an island that has them.
    islandAnimator.SetController(ControllerLibrary::Island(locked));
    auto& islandView = island.AddComponent<IslandView>();
    // The index is the island's place in the content list and also in the game's data, which
    // BuildIslands checks against each other.
    islandView.islandId = index;
    islandView.camera = &islandCam;
    islandView.animator = &islandAnimator;
    return islandView;
}

// The position is relative to the island, and all the pieces are placed relative to the
// enclosure's centre. The view is added last, when the slots and marks it refers to exist.
EnclosureView& BuildEnclosure(GameObject& island, const EnclosureRecipe& recipe, const Species& species,
                              Vector3 position) {
    const AnimalKind kind = species.descriptor.animalKind;
    const float plot = recipe.plot;
    GameObject& enclosure = Child(island, "Enclosure " + std::string(AnimalKindName(kind)), position);
    Solid(enclosure, recipe.ground, recipe.ground.name, recipe.ground.position,
          {plot, recipe.ground.scale.y, plot}, recipe.ground.color);
    const float half = plot * 0.5f;
    const float thickness = recipe.railThickness;
    const int perSide = recipe.postsPerSide;
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 2 run along X at z = +half and -half; sides 1 and 3 run along Z at x = +half
        // and -half. Rails and posts share this choice, so they stay on the same lines.
        const bool alongX = side % 2 == 0;
        const float offset = side < 2 ? half : -half;
        for (const EnclosureRecipe::Rail& rail : recipe.rails) {
            const Vector3 railCenter = alongX ? Vector3{0, rail.y, offset} : Vector3{offset, rail.y, 0};
            const Vector3 railSize =
                alongX ? Vector3{plot, thickness, thickness} : Vector3{thickness, thickness, plot};
            zoo::Solid(enclosure, rail.name + std::to_string(side), engine::PrimitiveShape::Box, railCenter,
                       railSize, recipe.fenceColor);
        }
        for (int post = 0; post < perSide; ++post) {
            // The first post stands at -half and the last at +half. With a plot of 5.6 and 5 posts
            // the step is 5.6 / 4 = 1.4, giving -2.8, -1.4, 0, 1.4 and 2.8.
            const float along = -half + plot * static_cast<float>(post) / static_cast<float>(perSide - 1);
            const float y = recipe.post.position.y;
            const Vector3 p = alongX ? Vector3{along, y, offset} : Vector3{offset, y, along};
            // The number runs on across the sides, so no two posts share a name: with 5 per side,
            // post 3 of side 2 is number 13.
            Solid(enclosure, recipe.post, recipe.post.name + std::to_string(side * perSide + post), p,
                  recipe.post.scale, recipe.fenceColor);
        }
    }
    const ModelRecipe::Part& sign = recipe.sign;
    // The sign's z is measured from the fence on the negative Z side, so it keeps its distance to
    // that fence when the plot changes size.
    Solid(enclosure, sign, sign.name, {sign.position.x, sign.position.y, -half + sign.position.z}, sign.scale,
          sign.color);

    GameObject& closeCamera = Child(enclosure, "Camera");
    auto& vcam = closeCamera.AddComponent<engine::VirtualCamera>();
    // The close-up may look past the enclosure's centre, so that the enclosure sits beside the
    // information popup instead of under it and every health bar stays within reach.
    FrameCamera(vcam, recipe.closeUp, island.GetTransform().Position() + position, "offset", {0, 0.9f, 0});

    std::vector<engine::Ref<engine::Transform>> slots;
    for (std::size_t s = 0; s < recipe.slots.size(); ++s) {
        GameObject& slot = Child(enclosure, "Slot" + std::to_string(s), recipe.slots[s]);
        slot.GetTransform().SetLocalRotation(Quaternion::Euler(0, recipe.slotYaws[s], 0));
        auto& animator = slot.AddComponent<engine::Animator>();
        // The clip count goes along because the dead pose is the last clip, whose number differs
        // between species.
        animator.SetController(ControllerLibrary::Animal(species.clips));
        species.model.Build(slot);
        // The bar keeps the same gap above the head whatever the figures' scale.
        Child(slot, "HUDAnchor", {0, species.height + recipe.hudGap / recipe.animalScale, 0});
        // The scale lies on the slot, so it enlarges the figure and the anchor together and
        // cancels the division above. With a gap of 0.4 and a scale of 2, the anchor is 0.2 above
        // the head locally and 0.4 in the scene.
        slot.GetTransform().SetLocalScale(Vector3::One() * recipe.animalScale);
        // A slot starts inactive, so a place without an animal shows no figure.
        slot.SetActive(false);
        slots.emplace_back(&slot.GetTransform());
    }

    // The marks hang on the enclosure, not on a scaled slot, so the figure's scale is applied by
    // hand. With a scale of 2, 0.5 above and a lowest of 2, a species 1.5 high puts them at 3.5,
    // and one 0.5 high at 2 rather than 1.5.
    GameObject& marks =
        Child(enclosure, "Marks",
              {0, std::max(recipe.marksLowest, species.height * recipe.animalScale + recipe.marksAbove), 0});
    // One component on the shared parent serves all three marks.
    marks.AddComponent<LookAtCamera>();
    auto& exclamation = BuildMark(marks, "Exclamation", recipe.exclamation);
    auto& skull = BuildMark(marks, "Skull", recipe.skull);
    auto& food = BuildMark(marks, "Food", recipe.food);

    auto& collider = enclosure.AddComponent<engine::SelectionCollider>();
    // The collider spans the whole plot, and its y is the middle of its height: a y of 1 with a
    // height of 2 reaches from 0 to 2.
    collider.SetCenter({0, recipe.colliderY, 0});
    collider.SetSize({plot, recipe.colliderHeight, plot});
    enclosure.AddComponent<engine::Selectable>();
    auto& view = enclosure.AddComponent<EnclosureView>();
    // Filling the fields after AddComponent is in time, because the scene's components wake only
    // once the whole scene is assembled.
    view.animalKind = kind;
    view.animalParents = slots;
    view.Exclamation = &exclamation;
    view.Skull = &skull;
    view.Food = &food;
    return view;
}

// The effect sits on a holder above the parts, so a mark of several parts moves as one. It loops
// for as long as it plays, and the caller gets the effect itself to hand to the view.
engine::FeedbackEffect& BuildMark(GameObject& marks, const std::string& name, const MarkRecipe& recipe) {
    GameObject& holder = Child(marks, name);
    auto& effect = holder.AddComponent<engine::FeedbackEffect>();
    effect.SetMotion(recipe.motion);
    effect.SetAmplitude(recipe.amplitude);
    effect.SetFrequency(recipe.frequency);
    effect.SetLooping(true);
    for (const ModelRecipe::Part& part : recipe.model.Parts()) {
        Solid(holder, part);
    }
    // Hidden from the start, since a new enclosure has no condition to show.
    holder.SetActive(false);
    return effect;
}

// Recipes are read in full before the first island is made, so a fault in them leaves no island
// half built. Each turn of the loop then builds an island, checks its enclosures against the game
// and builds those.
void BuildIslands(SceneAssembly& assembly) {
    const ContentNode& islands = assembly.content.islands;
    const IslandRecipes recipes = IslandRecipes::Read(assembly.content);
    // The islands and enclosures of a new game, which the views must match.
    const GameData layout;
    const ContentNode islandList = islands["islands"];
    // Fewer islands than the game has are accepted, but more are not: the loop uses the same index
    // into the game's islands and would run past their end.
    if (islandList.Size() > layout.Islands().size()) {
        islandList.Fail("the game has " + std::to_string(layout.Islands().size()) + " islands, found " +
                        std::to_string(islandList.Size()));
    }
    for (std::size_t i = 0; i < islandList.Size(); ++i) {
        const ContentNode islandNode = islandList.At(i);
        // The player looks from one open island to the next with a sideways drag or the side arrows.
        if (i > 0 && islandNode["position"].Vector3().x <= islandList.At(i - 1)["position"].Vector3().x) {
            islandNode["position"].Fail(
                "the islands lie from left to right in island order: this one must lie at "
                "a greater x than island " +
                std::to_string(i - 1));
        }
        // Only island 0 starts open; the others get lock clouds.
        IslandView& islandView =
            BuildIsland(assembly.scene, recipes.island, islandNode, static_cast<int>(i), i > 0);
        // Both lists grow by one entry in each turn, so an island's index finds its camera and its
        // view.
        assembly.islandCameras.push_back(islandView.camera.Get());
        assembly.islandViews.push_back(&islandView);

        const ContentNode enclosureList = islandNode["enclosures"];
        // This runs before the enclosures are built, so the loop below can take each species as
        // expected and not repeated on this island.
        CheckEnclosures(enclosureList, *layout.Islands()[i], i);
        for (std::size_t j = 0; j < enclosureList.Size(); ++j) {
            const ContentNode enclosureNode = enclosureList.At(j);
            const AnimalKind kind = enclosureNode["kind"].Kind();
            const auto found = assembly.content.species.find(kind);
            if (found == assembly.content.species.end()) {
                enclosureNode["kind"].Fail("no animal descriptor for " + std::string(AnimalKindName(kind)));
            }
            // The view is filed under its species, which is how GameScene::Enclosure finds it
            // later.
            assembly.enclosures[kind] = &BuildEnclosure(islandView.GetGameObject(), recipes.enclosure,
                                                        found->second, enclosureNode["position"].Vector3());
        }
    }
    // An empty list passes the loop untouched and is caught here; otherwise each island has added
    // its camera.
    if (assembly.islandCameras.empty()) {
        islands["islands"].Fail("the game needs at least one island");
    }
}

} // namespace zoo
