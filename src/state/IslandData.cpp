/*
 * Groups the enclosures of one island and decides where the next animal goes. The constructor
 * indexes the enclosures by species and listens for each one becoming full. A filled enclosure
 * then leaves the free list, and the random pick draws from a copy of that list. Filling an
 * enclosure is announced as a completion while others are still free, and as the end of the island
 * when none is.
 */
#include "state/IslandData.h"

#include "engine/base/Random.h"
#include "state/sEnclosureData.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zoo {

IslandData::IslandData(EnclosureList enclosures) : enclosures(std::move(enclosures)) {
    // Reads this->enclosures because the parameter of the same name has been moved from.
    for (const std::unique_ptr<EnclosureData>& enclosure : this->enclosures) {
        if (!enclosure) {
            throw std::invalid_argument("IslandData: an enclosure of the layout is missing");
        }
        const zoo::AnimalKind kind = enclosure->AnimalKind();
        if (!enclosuresByAnimal.emplace(kind, enclosure.get()).second) {
            throw std::invalid_argument("IslandData: the island has two " +
                                        std::string(AnimalKindName(kind)) + " enclosures");
        }
        // The handler holds this, so the island must stay at the same address while its enclosures
        // can raise events.
        enclosure->OnEnclosureFull.Add([this](zoo::AnimalKind full) { OnEnclosureFull(full); });
        if (!enclosure->IsFull()) {
            freeEnclosures.push_back(kind);
        }
    }
    CachePossibleEnclosures();
}

bool IslandData::AreEnclosuresEmpty() const {
    return std::all_of(enclosures.begin(), enclosures.end(),
                       [](const std::unique_ptr<EnclosureData>& enclosure) { return enclosure->IsEmpty(); });
}

EnclosureData* IslandData::RandomFreeEnclosure() const {
    if (Index == 0 && freeEnclosures.size() == enclosures.size() && AreEnclosuresEmpty()) {
        // The first animal of every game is a zebra.
        const auto zebra = enclosuresByAnimal.find(zoo::AnimalKind::Zebra);
        if (zebra == enclosuresByAnimal.end()) {
            throw std::logic_error(
                "IslandData: the first island has no Zebra enclosure for the first animal");
        }
        return zebra->second;
    }
    // Tested before the draw, since with nothing free there is no index to pick.
    if (freeEnclosures.empty()) {
        return nullptr;
    }
    const int r = engine::Random::Shared().Range(0, static_cast<int>(possibleEnclosures.size()));
    return enclosuresByAnimal.at(possibleEnclosures[static_cast<std::size_t>(r)]);
}

float IslandData::TotalAnimals() const {
    // 0 marks the sum as not yet taken, and later calls reuse it; four enclosures of 3 give 12.
    if (totalAnimals == 0) {
        for (const std::unique_ptr<EnclosureData>& enclosure : enclosures) {
            totalAnimals += enclosure->MaxNumAnimals();
        }
    }
    return static_cast<float>(totalAnimals);
}

float IslandData::AnimalsCount() const {
    float count = 0.0F;
    for (const std::unique_ptr<EnclosureData>& enclosure : enclosures) {
        count += static_cast<float>(enclosure->NumAnimals());
    }
    return count;
}

// Must follow every change of freeEnclosures, or RandomFreeEnclosure would go on picking species
// already removed.
void IslandData::CachePossibleEnclosures() {
    possibleEnclosures = freeEnclosures;
}

void IslandData::RemoveFreeEnclosure(zoo::AnimalKind kind) {
    std::erase(freeEnclosures, kind);
    CachePossibleEnclosures();
}

void IslandData::OnEnclosureFull(zoo::AnimalKind kind) {
    RemoveFreeEnclosure(kind);
    // The species is already off the list, so on an island of four free enclosures the first three
    // to fill raise OnIslandEnclosureCompleted and the fourth only OnIslandFinished.
    if (!freeEnclosures.empty()) {
        OnIslandEnclosureCompleted.Raise(*enclosuresByAnimal.at(kind));
    } else {
        OnIslandFinished.Raise(Index);
    }
}

void IslandData::LoadEnclosure(int j, const sEnclosureData& entry) {
    if (j < 0 || static_cast<std::size_t>(j) >= enclosures.size()) {
        throw std::out_of_range("IslandData: enclosure " + std::to_string(j) + " is outside the island of " +
                                std::to_string(enclosures.size()) + " enclosures");
    }
    EnclosureData& enclosure = *enclosures[static_cast<std::size_t>(j)];
    enclosure.Load(entry);
    const zoo::AnimalKind kind = enclosure.AnimalKind();
    // Loading raises no OnEnclosureFull, so a full enclosure is taken off the list here, without
    // the completion or finish events.
    if (enclosure.IsFull() &&
        std::find(freeEnclosures.begin(), freeEnclosures.end(), kind) != freeEnclosures.end()) {
        RemoveFreeEnclosure(kind);
    }
}

} // namespace zoo
