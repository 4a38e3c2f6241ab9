#pragma once

#include "engine/base/DateTime.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace zoo {

class EnclosureData;

// The saved form of one enclosure: a value type, members in the order they are written.
struct sEnclosureData {
    sEnclosureData() = default;
    // The snapshot of a live enclosure, for saving.
    explicit sEnclosureData(const EnclosureData& data);

    std::int32_t animalIndex = 0;
    AnimalKind animalKind = AnimalKind::Zebra;
    // Occupied slot indices; ascending, which is also the order in which play fills them.
    std::set<std::int32_t> enclosedAnimals;
    // The stream holds no set at all (a null or missing member): no animals, and written back as null.
    bool enclosedAnimalsAbsent = false;
    std::int32_t maxNumAnimals = 0;
    // Absent (a null or missing member in the stream): the loader keeps the constructor's arrays.
    std::optional<std::vector<engine::DateTime>> animalLifeExpiration;
    std::optional<std::vector<bool>> deadAnimalTrackSent;
};

} // namespace zoo
