// The islands with their ground, trees, cameras and lock clouds, and the enclosures on them: fences,
// slots with the species' figures, the condition marks and the close-up camera of each.
#include "engine/Animator.h"
#include "engine/FeedbackEffect.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Selectable.h"
#include "engine/SelectionCollider.h"
#include "engine/VirtualCamera.h"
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

namespace zoo {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Every enclosure of the game holds three animals.
constexpr std::size_t SlotsPerEnclosure = 3;

// The game joins each enclosure of its islands to the view of that species on the same island, and
// the guide's first lesson points at the Zebra on island 0: an island's views are its enclosures.
void CheckEnclosures(const ContentNode& list, const IslandData& island, std::size_t index) {
    std::set<AnimalKind> expected;
    for (const auto& enclosure : island.Enclosures()) {
        expected.insert(enclosure->AnimalKind());
    }
    std::set<AnimalKind> kinds;
    for (std::size_t j = 0; j < list.Size(); ++j) {
        const ContentNode kind = list.At(j)["kind"];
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
            list.Fail("island " + std::to_string(index) + " needs its " + std::string(AnimalKindName(kind)) +
                      " enclosure");
        }
    }
}

} // namespace

void BuildIslands(SceneAssembly& assembly) {
    const ContentNode& islands = assembly.content.islands;
    const ContentNode enclosureLook = islands["enclosure"];
    const float plot = enclosureLook.Between("size", 5.6f, 0, 1000);
    const Color ground = enclosureLook["groundColor"].Color();
    const Color fence = enclosureLook["fenceColor"].Color();
    const ContentNode slotSpots = enclosureLook["slots"];
    // The figures are modelled life-sized against the fences; the island view needs them larger to read.
    const float animalScale = enclosureLook.Between("animalScale", 1, 0.1f, 10);
    if (slotSpots.Size() != SlotsPerEnclosure) {
        slotSpots.Fail("an enclosure has " + std::to_string(SlotsPerEnclosure) + " slots, found " +
                       std::to_string(slotSpots.Size()));
    }
    // The islands and enclosures of a new game, which the views must match.
    const GameData layout;
    const ContentNode closeUp = enclosureLook["camera"];
    const ContentNode islandList = islands["islands"];
    if (islandList.Size() > layout.Islands().size()) {
        islandList.Fail("the game has " + std::to_string(layout.Islands().size()) + " islands, found " +
                        std::to_string(islandList.Size()));
    }
    for (std::size_t i = 0; i < islandList.Size(); ++i) {
        const ContentNode islandNode = islandList.At(i);
        const Vector3 center = islandNode["position"].Vector3();
        // The player looks from one open island to the next with a sideways drag or the side arrows.
        if (i > 0 && center.x <= islandList.At(i - 1)["position"].Vector3().x) {
            islandNode["position"].Fail(
                "the islands lie from left to right in island order: this one must lie at "
                "a greater x than island " +
                std::to_string(i - 1));
        }
        GameObject& island = assembly.scene.CreateGameObject(islandNode["name"].String());
        island.GetTransform().SetLocalPosition(center);
        const engine::Vector2 size = islandNode["size"].Vector2();
        Solid(island, "Sand", engine::PrimitiveShape::Cylinder, {0, -0.3f, 0},
              {size.x + 2.5f, 0.6f, size.y + 2.5f}, Color::FromBytes(246, 222, 160), {}, -3);
        Solid(island, "Grass", engine::PrimitiveShape::Cylinder, {0, -0.1f, 0}, {size.x, 0.5f, size.y},
              islandNode["color"].Color(), {}, -2);
        for (int t = 0; t < 6; ++t) {
            const float angle = static_cast<float>(t) * 1.047f + 0.4f;
            const Vector3 spot{std::cos(angle) * size.x * 0.47f, 0, std::sin(angle) * size.y * 0.47f};
            Solid(island, "Trunk" + std::to_string(t), engine::PrimitiveShape::Cylinder,
                  spot + Vector3{0, 0.7f, 0}, {0.25f, 1.4f, 0.25f}, Color::FromBytes(140, 94, 58));
            Solid(island, "Crown" + std::to_string(t), engine::PrimitiveShape::Sphere,
                  spot + Vector3{0, 1.8f, 0}, {1.4f, 1.2f, 1.4f}, Color::FromBytes(62, 160, 84));
        }

        GameObject& cameraHolder = Child(island, "IslandCamera");
        auto& islandCam = cameraHolder.AddComponent<engine::VirtualCamera>();
        islandCam.SetPriority(0); // the camera focus raises the current island's camera
        FrameCamera(islandCam, islandNode["camera"], center, "position");
        assembly.islandCameras.push_back(&islandCam);

        const bool locked = i > 0;
        if (locked) {
            GameObject& lock = Child(island, "LockClouds", {0, 3, 0});
            for (int k = 0; k < 7; ++k) {
                const float angle = static_cast<float>(k) * 0.9f;
                Solid(lock, "Fog" + std::to_string(k), engine::PrimitiveShape::Sphere,
                      {std::cos(angle) * size.x * 0.3f, static_cast<float>(k % 2),
                       std::sin(angle) * size.y * 0.3f},
                      {size.x * 0.32f, 3, size.y * 0.32f}, Color(0.97f, 0.98f, 1.0f, 0.96f));
            }
        }
        auto& islandAnimator = island.AddComponent<engine::Animator>();
        islandAnimator.SetController(ControllerLibrary::Island(locked));
        auto& islandView = island.AddComponent<IslandView>();
        islandView.islandId = static_cast<int>(i);
        islandView.camera = &islandCam;
        islandView.animator = &islandAnimator;
        assembly.islandViews.push_back(&islandView);

        const ContentNode enclosureList = islandNode["enclosures"];
        CheckEnclosures(enclosureList, *layout.Islands()[i], i);
        for (std::size_t j = 0; j < enclosureList.Size(); ++j) {
            const ContentNode enclosureNode = enclosureList.At(j);
            const AnimalKind kind = enclosureNode["kind"].Kind();
            const auto found = assembly.content.species.find(kind);
            if (found == assembly.content.species.end()) {
                enclosureNode["kind"].Fail("no animal descriptor for " + std::string(AnimalKindName(kind)));
            }
            const Species& sp = found->second;
            GameObject& enclosure = Child(island, "Enclosure " + std::string(AnimalKindName(kind)),
                                          enclosureNode["position"].Vector3());
            Solid(enclosure, "Ground", engine::PrimitiveShape::Box, {0, 0.1f, 0}, {plot, 0.2f, plot}, ground,
                  {}, -1);
            const float half = plot * 0.5f;
            for (int side = 0; side < 4; ++side) {
                const bool alongX = side % 2 == 0;
                const float offset = side < 2 ? half : -half;
                const Vector3 railCenter = alongX ? Vector3{0, 0.55f, offset} : Vector3{offset, 0.55f, 0};
                const Vector3 railSize = alongX ? Vector3{plot, 0.12f, 0.12f} : Vector3{0.12f, 0.12f, plot};
                Solid(enclosure, "Rail" + std::to_string(side), engine::PrimitiveShape::Box, railCenter,
                      railSize, fence);
                Solid(enclosure, "RailLow" + std::to_string(side), engine::PrimitiveShape::Box,
                      railCenter - Vector3{0, 0.28f, 0}, railSize, fence);
                for (int post = 0; post < 4; ++post) {
                    const float along = -half + plot * static_cast<float>(post) / 3.0f;
                    const Vector3 p = alongX ? Vector3{along, 0.45f, offset} : Vector3{offset, 0.45f, along};
                    Solid(enclosure, "Post" + std::to_string(side * 4 + post),
                          engine::PrimitiveShape::Cylinder, p, {0.2f, 0.9f, 0.2f}, fence);
                }
            }
            Solid(enclosure, "Sign", engine::PrimitiveShape::Box, {0, 0.9f, -half - 0.05f},
                  {1.4f, 0.5f, 0.08f}, Color::FromBytes(255, 236, 190));

            GameObject& closeCamera = Child(enclosure, "Camera");
            auto& vcam = closeCamera.AddComponent<engine::VirtualCamera>();
            // The close-up may look past the enclosure's centre, so that the enclosure sits beside the
            // information popup instead of under it and every health bar stays within reach.
            FrameCamera(vcam, closeUp, center + enclosureNode["position"].Vector3(), "offset", {0, 0.9f, 0});

            std::vector<engine::Ref<engine::Transform>> slots;
            for (std::size_t s = 0; s < slotSpots.Size(); ++s) {
                GameObject& slot = Child(enclosure, "Slot" + std::to_string(s), slotSpots.At(s).Vector3());
                slot.GetTransform().SetLocalRotation(Quaternion::Euler(0,
                                                                       180.0f + (s == 0   ? 25.0f
                                                                                 : s == 1 ? -25.0f
                                                                                          : 0.0f),
                                                                       0));
                auto& animator = slot.AddComponent<engine::Animator>();
                animator.SetController(ControllerLibrary::Animal(sp.clips));
                sp.model.Build(slot);
                // The bar keeps the same gap above the head whatever the figures' scale.
                Child(slot, "HUDAnchor", {0, sp.height + 0.45f / animalScale, 0});
                slot.GetTransform().SetLocalScale(Vector3::One() * animalScale);
                slot.SetActive(false);
                slots.emplace_back(&slot.GetTransform());
            }

            GameObject& marks =
                Child(enclosure, "Marks", {0, std::max(2.6f, sp.height * animalScale + 1.2f), 0});
            marks.AddComponent<LookAtCamera>();
            auto mark = [&](const std::string& name,
                            engine::FeedbackMotion motion) -> engine::FeedbackEffect& {
                GameObject& holder = Child(marks, name);
                auto& effect = holder.AddComponent<engine::FeedbackEffect>();
                effect.SetMotion(motion);
                effect.SetAmplitude(motion == engine::FeedbackMotion::Pulse ? 0.15f : 0.25f);
                effect.SetFrequency(motion == engine::FeedbackMotion::Pulse ? 1.2f : 0.8f);
                effect.SetLooping(true);
                return effect;
            };
            auto& exclamation = mark("Exclamation", engine::FeedbackMotion::Bob);
            Solid(exclamation.GetGameObject(), "Bar", engine::PrimitiveShape::Box, {0, 0.45f, 0},
                  {0.28f, 0.8f, 0.28f}, Color::FromBytes(238, 82, 83));
            Solid(exclamation.GetGameObject(), "Dot", engine::PrimitiveShape::Sphere, {0, -0.25f, 0},
                  {0.32f, 0.32f, 0.32f}, Color::FromBytes(238, 82, 83));
            auto& skull = mark("Skull", engine::FeedbackMotion::Pulse);
            Solid(skull.GetGameObject(), "Head", engine::PrimitiveShape::Sphere, {0, 0.2f, 0},
                  {0.8f, 0.75f, 0.7f}, Color::FromBytes(245, 245, 240));
            Solid(skull.GetGameObject(), "Jaw", engine::PrimitiveShape::Box, {0, -0.2f, 0.05f},
                  {0.45f, 0.25f, 0.4f}, Color::FromBytes(245, 245, 240));
            Solid(skull.GetGameObject(), "EyeL", engine::PrimitiveShape::Sphere, {-0.16f, 0.22f, -0.3f},
                  {0.2f, 0.22f, 0.12f}, Color::FromBytes(30, 30, 36));
            Solid(skull.GetGameObject(), "EyeR", engine::PrimitiveShape::Sphere, {0.16f, 0.22f, -0.3f},
                  {0.2f, 0.22f, 0.12f}, Color::FromBytes(30, 30, 36));
            auto& food = mark("Food", engine::FeedbackMotion::Bob);
            Solid(food.GetGameObject(), "Can", engine::PrimitiveShape::Cylinder, {0, 0, 0},
                  {0.5f, 0.62f, 0.5f}, Color::FromBytes(255, 159, 67));
            Solid(food.GetGameObject(), "Lid", engine::PrimitiveShape::Cylinder, {0, 0.32f, 0},
                  {0.46f, 0.05f, 0.46f}, Color::FromBytes(220, 220, 228));
            for (GameObject* m :
                 {&exclamation.GetGameObject(), &skull.GetGameObject(), &food.GetGameObject()}) {
                m->SetActive(false);
            }

            auto& collider = enclosure.AddComponent<engine::SelectionCollider>();
            collider.SetCenter({0, 0.8f, 0});
            collider.SetSize({plot, 1.8f, plot});
            enclosure.AddComponent<engine::Selectable>();
            auto& view = enclosure.AddComponent<EnclosureView>();
            view.animalKind = kind;
            view.animalParents = slots;
            view.Exclamation = &exclamation;
            view.Skull = &skull;
            view.Food = &food;
            assembly.enclosures[kind] = &view;
        }
    }
    if (assembly.islandCameras.empty()) {
        islands["islands"].Fail("the game needs at least one island");
    }
}

} // namespace zoo
