#pragma once

#include "engine/scene/Template.h"
#include "state/AnimalKind.h"

#include <string>

namespace zoo {

// The authored descriptor of one species: what the box opening and the popups show of it. A data asset,
// not a scene component; the game controller holds one per species for the life of the scene, so a
// reference to a descriptor obtained from Game::GetAnimal stays valid as long as the scene runs.
class Animal {
public:
    // The species' display name.
    std::string name;
    // The fun fact shown in the enclosure popup.
    std::string description;
    // The model shown in the box opening sequence.
    engine::Template prefab;
    // The model rendered into the popups' picture.
    engine::Template rewardPrefab;
    zoo::AnimalKind animalKind = zoo::AnimalKind::Zebra;
    // The asset's own object name, which the completion popup's sentence uses (not the display name).
    std::string objectName;

    const std::string& Name() const { return name; }
    const std::string& Description() const { return description; }
    const engine::Template& Prefab() const { return prefab; }
    const engine::Template& RewardPrefab() const { return rewardPrefab; }
    zoo::AnimalKind AnimalKind() const { return animalKind; }
    const std::string& ObjectName() const { return objectName; }
};

} // namespace zoo
