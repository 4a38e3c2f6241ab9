#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "state/AnimalKind.h"

#include <map>
#include <vector>

namespace engine {
class Animator;
class VirtualCamera;
} // namespace engine

namespace zoo {

class EnclosureView;

// The scene object of one island: collects the enclosure views of its subtree and registers their
// close-up cameras with the camera priority manager.
class IslandView : public engine::Component {
public:
    // Set in the scene editor; not read (islands are identified by their place in the game's list).
    int islandId = 0;
    // The overview camera of this island.
    engine::Ref<engine::VirtualCamera> camera;
    // The island's unlock animation, bool "UnlockIsland".
    engine::Ref<engine::Animator> animator;
    // Filled when the enclosures are collected; a kind is registered once.
    std::map<zoo::AnimalKind, engine::Ref<EnclosureView>> EnclousuresByAnimal;

    // The enclosure views of the subtree (active ones, depth first), as collected.
    const std::vector<engine::Ref<EnclosureView>>& Enclosures() const { return islandEnclosures; }
    void AnimatedUnlock();

    // Collects the enclosure views and registers their cameras, once: the game controller calls it too,
    // so the order in which the island views and the controller start does not matter. Two views of one
    // kind, or a kind whose camera is registered already, throw.
    void CollectEnclosures();

    void Start() override;

private:
    std::vector<engine::Ref<EnclosureView>> islandEnclosures;
    bool collected = false;
};

} // namespace zoo
