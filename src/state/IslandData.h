#pragma once

#include "engine/base/Event.h"
#include "state/AnimalKind.h"
#include "state/EnclosureData.h"

#include <map>
#include <memory>
#include <vector>

namespace zoo {

struct sEnclosureData;

// One island: its enclosures in layout order, a lookup by species, and which of them still have a free
// slot. It picks the enclosure for the next animal and announces a completed enclosure or, when the
// last one fills, the finished island.
class IslandData {
public:
    using EnclosureList = std::vector<std::unique_ptr<EnclosureData>>;

    // Raised when the island's last free enclosure became full, with Index.
    engine::Event<int> OnIslandFinished;
    // Raised when an enclosure became full while others are still free; never for the last one.
    engine::Event<EnclosureData&> OnIslandEnclosureCompleted;

    // The position in the game's island list; 0 until the game state hooks its islands.
    int Index = 0;

    // Throws std::invalid_argument when two enclosures hold the same species or one is missing.
    explicit IslandData(EnclosureList enclosures);
    // The enclosures' callbacks point at this island.
    IslandData(const IslandData&) = delete;
    IslandData& operator=(const IslandData&) = delete;

    const std::map<zoo::AnimalKind, EnclosureData*>& EnclosuresByAnimal() const { return enclosuresByAnimal; }
    // The species whose enclosure is not full, in layout order (species only ever leave it).
    const std::vector<zoo::AnimalKind>& FreeEnclosures() const { return freeEnclosures; }
    const EnclosureList& Enclosures() const { return enclosures; }

    bool IsFinished() const { return freeEnclosures.empty(); }
    // True for an island without enclosures.
    bool AreEnclosuresEmpty() const;
    // The enclosure for the next animal: the Zebra one before the first animal of a new game, else a
    // free species drawn uniformly (whatever its free slots), nullptr when the island is finished.
    EnclosureData* RandomFreeEnclosure() const;
    int TotalEnclosures() const { return static_cast<int>(enclosures.size()); }
    int FullEndlosures() const { return TotalEnclosures() - static_cast<int>(freeEnclosures.size()); }
    // The island's capacity, computed on the first read and kept: capacities only change on load, which
    // comes before any read.
    float TotalAnimals() const;
    float AnimalsCount() const;

    // Renews the array the random pick indexes from FreeEnclosures.
    void CachePossibleEnclosures();
    // Subscribed to every enclosure's OnEnclosureFull by the constructor.
    void OnEnclosureFull(zoo::AnimalKind kind);

    // Restores the j-th enclosure from a save file entry; a full one leaves FreeEnclosures without
    // announcing anything. Throws std::out_of_range for a j outside the island.
    void LoadEnclosure(int j, const sEnclosureData& entry);

private:
    void RemoveFreeEnclosure(zoo::AnimalKind kind);

    std::map<zoo::AnimalKind, EnclosureData*> enclosuresByAnimal;
    EnclosureList enclosures;
    std::vector<zoo::AnimalKind> freeEnclosures;
    std::vector<zoo::AnimalKind> possibleEnclosures;
    mutable int totalAnimals = 0;
};

} // namespace zoo
