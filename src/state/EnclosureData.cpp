#include "state/EnclosureData.h"

#include "engine/Clock.h"
#include "services/Analytics.h"
#include "state/sEnclosureData.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zoo {

EnclosureData::EnclosureData(zoo::AnimalKind kind, int maxNumAnimals)
    : animalIndex(static_cast<int>(kind)), animalKind(kind), maxNumAnimals(maxNumAnimals) {
    if (maxNumAnimals < 0) {
        throw std::invalid_argument("EnclosureData: the capacity of the " +
                                    std::string(AnimalKindName(kind)) + " enclosure is negative (" +
                                    std::to_string(maxNumAnimals) + ")");
    }
    animalLifeExpiration.resize(static_cast<std::size_t>(maxNumAnimals));
    deadAnimalTrackSent.resize(static_cast<std::size_t>(maxNumAnimals));
    for (int i = 0; i < maxNumAnimals; ++i) {
        FillUpAnimalHealth(i);
    }
}

std::size_t EnclosureData::Slot(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= animalLifeExpiration.size() ||
        static_cast<std::size_t>(index) >= deadAnimalTrackSent.size()) {
        throw std::out_of_range("EnclosureData: slot " + std::to_string(index) + " is outside the " +
                                std::string(AnimalKindName(animalKind)) + " enclosure of " +
                                std::to_string(maxNumAnimals) + " slots");
    }
    return static_cast<std::size_t>(index);
}

bool EnclosureData::HasDeathAnimals() const {
    for (const std::int32_t index : enclosedAnimals) {
        if (GetAnimalHealth(index) <= 0.0F) {
            return true;
        }
    }
    return false;
}

float EnclosureData::GetAnimalHealth(int index) const {
    const engine::TimeSpan left = animalLifeExpiration[Slot(index)] - engine::Clock::Now();
    return static_cast<float>(left.TotalHours() / static_cast<double>(HealthSlices));
}

float EnclosureData::GetRoundedAnimalHealth(int index) const {
    return roundUp(GetAnimalHealth(index), 1.0F / HealthSlices);
}

float EnclosureData::roundUp(float number, float fixedBase) {
    if (number == 0.0F || fixedBase == 0.0F) {
        return number;
    }
    const float sign = number > 0.0F ? 1.0F : -1.0F;
    // A float ceiling rather than a conversion to int keeps absurd values (a hostile save) defined.
    return sign * (std::ceil(sign * number / fixedBase) * fixedBase);
}

float EnclosureData::AvgHealth() const {
    float sum = 0.0F;
    for (int i = 0; i < maxNumAnimals; ++i) {
        const float health = roundUp(GetAnimalHealth(i), 1.0F / HealthSlices);
        if (health > 0.0F) {
            sum += health;
        }
    }
    return sum / static_cast<float>(NumAnimals());
}

void EnclosureData::AddAnimal() {
    if (NumAnimals() == maxNumAnimals) {
        return;
    }
    int index = 0;
    while (enclosedAnimals.contains(index)) {
        ++index;
    }
    deadAnimalTrackSent[Slot(index)] = false;
    enclosedAnimals.insert(index);
    FillUpAnimalHealth(index);
    OnAnimalHealthChanged.Raise(index, GetAnimalHealth(index));
    OnNumAnimalsChanged.Raise();
    if (NumAnimals() == maxNumAnimals) {
        OnEnclosureFull.Raise(animalKind);
    }
}

void EnclosureData::FillUpAnimalHealth(int index) {
    const std::size_t slot = Slot(index);
    deadAnimalTrackSent[slot] = false;
    animalLifeExpiration[slot] =
        engine::Clock::Now().AddUpToLast(engine::TimeSpan::FromHours(static_cast<double>(HealthSlices)));
}

void EnclosureData::FillUpAnimalsHealth() {
    for (int i = 0; i < maxNumAnimals; ++i) {
        FillUpAnimalHealth(i);
    }
}

void EnclosureData::HealAnimal(int index) {
    const std::size_t slot = Slot(index);
    deadAnimalTrackSent[slot] = false;
    animalLifeExpiration[slot] = engine::Clock::Now().AddUpToLast(
        engine::TimeSpan::FromHours(static_cast<double>(HealthSlices) * 0.5));
}

void EnclosureData::FakeAnimalsHealth() {
    for (int i = 0; i < maxNumAnimals; ++i) {
        HealAnimal(i);
    }
}

void EnclosureData::TrackAnimalDeath(int index, bool onload) {
    if (!enclosedAnimals.contains(index)) {
        return;
    }
    const std::size_t slot = Slot(index);
    if (deadAnimalTrackSent[slot]) {
        return;
    }
    deadAnimalTrackSent[slot] = true;
    Analytics::TrackAnimalDead(onload);
}

void EnclosureData::TrackDeadAnimals() {
    for (int i = 0; i < maxNumAnimals; ++i) {
        if (!deadAnimalTrackSent[Slot(i)] && GetAnimalHealth(i) <= 0.0F) {
            TrackAnimalDeath(i, true);
        }
    }
}

void EnclosureData::CheckEntry(const sEnclosureData& entry) const {
    const std::string name = "the saved " + std::string(AnimalKindName(animalKind)) + " enclosure";
    if (entry.animalKind != animalKind) {
        throw std::invalid_argument(name + " holds the species number " +
                                    std::to_string(static_cast<std::int32_t>(entry.animalKind)));
    }
    if (entry.maxNumAnimals != maxNumAnimals) {
        throw std::invalid_argument(name + " has " + std::to_string(entry.maxNumAnimals) +
                                    " slots where the layout has " + std::to_string(maxNumAnimals));
    }
    for (const std::int32_t index : entry.enclosedAnimals) {
        if (index < 0 || index >= maxNumAnimals) {
            throw std::invalid_argument(name + " has an animal in slot " + std::to_string(index) +
                                        ", outside its " + std::to_string(maxNumAnimals) + " slots");
        }
    }
    // Entries past the capacity are kept as stored; play never reads them.
    const auto checkLength = [&](const char* member, std::size_t length) {
        if (length < static_cast<std::size_t>(maxNumAnimals)) {
            throw std::invalid_argument(name + " has only " + std::to_string(length) + " " + member +
                                        " for its " + std::to_string(maxNumAnimals) + " slots");
        }
    };
    if (entry.animalLifeExpiration) {
        checkLength("life expirations", entry.animalLifeExpiration->size());
    }
    if (entry.deadAnimalTrackSent) {
        checkLength("death flags", entry.deadAnimalTrackSent->size());
    }
}

void EnclosureData::Load(const sEnclosureData& entry) {
    CheckEntry(entry);
    animalIndex = entry.animalIndex;
    animalKind = entry.animalKind;
    maxNumAnimals = entry.maxNumAnimals;
    enclosedAnimals = entry.enclosedAnimals;
    // Absent arrays keep the constructor's: full health from the moment of loading, nothing reported.
    if (entry.animalLifeExpiration) {
        animalLifeExpiration = *entry.animalLifeExpiration;
    }
    if (entry.deadAnimalTrackSent) {
        deadAnimalTrackSent = *entry.deadAnimalTrackSent;
    }
    TrackDeadAnimals();
}

} // namespace zoo
