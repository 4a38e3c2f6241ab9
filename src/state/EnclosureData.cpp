/*
 * Tracks the lives of one species' animals against the engine clock: each slot stores the moment
 * its life runs out, and health is worked out from that on request. The occupied slots, the
 * expirations and the death flags share one index. Adding, feeding and healing write a new
 * expiration and clear the flag, so a later death can be reported again. Loading checks the saved
 * entry, builds the new state in locals, replaces the members and only then looks for deaths.
 */
#include "state/EnclosureData.h"

#include "analytics/Analytics.h"
#include "engine/base/Clock.h"
#include "state/sEnclosureData.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zoo {

EnclosureData::EnclosureData(zoo::AnimalKind kind, int maxNumAnimals)
    : animalIndex(static_cast<int>(kind)), animalKind(kind), maxNumAnimals(maxNumAnimals),
      layoutCapacity(maxNumAnimals) {
    // Checked before the resizes, because a negative int cast to std::size_t would ask for an
    // enormous array; 0 is accepted.
    if (maxNumAnimals < 0) {
        throw std::invalid_argument("EnclosureData: the capacity of the " +
                                    std::string(AnimalKindName(kind)) + " enclosure is negative (" +
                                    std::to_string(maxNumAnimals) + ")");
    }
    // Both arrays get their full size before the loop, since FillUpAnimalHealth goes through Slot,
    // which throws for an index beyond either one.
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
    // With 24 slices, 12 hours left give 0.5 and 6 hours past the expiration give -0.25.
    return static_cast<float>(left.TotalHours() / static_cast<double>(HealthSlices));
}

float EnclosureData::GetRoundedAnimalHealth(int index) const {
    return roundUp(GetAnimalHealth(index), 1.0F / HealthSlices);
}

float EnclosureData::roundUp(float number, float fixedBase) {
    if (number == 0.0F || fixedBase == 0.0F) {
        return number;
    }
    // Taking the sign out makes the ceiling work on the magnitude. With a base of 1/24, 0.51 is
    // 12.24 slices and becomes 13/24, while -0.01 becomes -1/24.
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
    // A full enclosure has already returned, so a gap below maxNumAnimals exists as long as the
    // held slots lie in range: with slots 0 and 2 of 3 taken, the search stops at 1.
    int index = 0;
    while (enclosedAnimals.contains(index)) {
        ++index;
    }
    // Slot runs before the insert, so an index outside the arrays throws while the set is still
    // unchanged.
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
    // Sets the time rather than adding to it: with 24 slices, a slot with 20 hours left drops to
    // 12, and a dead one also gets 12.
    animalLifeExpiration[slot] = engine::Clock::Now().AddUpToLast(
        engine::TimeSpan::FromHours(static_cast<double>(HealthSlices) * 0.5));
}

void EnclosureData::FakeAnimalsHealth() {
    for (int i = 0; i < maxNumAnimals; ++i) {
        HealAnimal(i);
    }
}

// Health is not tested here, so the caller decides that the animal is dead. An index not held
// returns before Slot can throw for it.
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
        // Empty slots can run out too; TrackAnimalDeath drops them and their flag stays false.
        if (!deadAnimalTrackSent[Slot(i)] && GetAnimalHealth(i) <= 0.0F) {
            TrackAnimalDeath(i, true);
        }
    }
}

void EnclosureData::CheckEntry(const sEnclosureData& entry) const {
    const std::string name = "the saved " + std::string(AnimalKindName(animalKind)) + " enclosure";
    if (entry.animalKind != animalKind) {
        // The stored species may be a number outside the enumeration, which AnimalKindName would
        // use as an unchecked array index.
        throw std::invalid_argument(name + " holds the species " + AnimalKindText(entry.animalKind));
    }
    if (entry.enclosedAnimals.size() > static_cast<std::size_t>(MaxLoadedAnimals)) {
        throw std::invalid_argument(name + " holds " + std::to_string(entry.enclosedAnimals.size()) +
                                    " animals, more than the " + std::to_string(MaxLoadedAnimals) +
                                    " an enclosure may hold");
    }
}

void EnclosureData::Load(const sEnclosureData& entry) {
    CheckEntry(entry);
    const std::size_t count = entry.enclosedAnimals.size();
    // Starts from layoutCapacity, so growth from an earlier load does not carry over.
    const std::size_t capacity = std::max(static_cast<std::size_t>(layoutCapacity), count);
    const bool inPlace =
        std::all_of(entry.enclosedAnimals.begin(), entry.enclosedAnimals.end(), [&](std::int32_t slot) {
            // The sign is tested first, because a negative slot would turn huge in the cast.
            return slot >= 0 && static_cast<std::size_t>(slot) < capacity;
        });
    // A slot with no stored value starts as in a new enclosure: a full life from now, nothing reported.
    const engine::DateTime fresh =
        engine::Clock::Now().AddUpToLast(engine::TimeSpan::FromHours(static_cast<double>(HealthSlices)));
    std::vector<engine::DateTime> times;
    std::vector<bool> flags;
    std::set<std::int32_t> slots;
    if (inPlace) {
        // Absent arrays keep the constructor's; values past the capacity are kept as stored, unread.
        times = entry.animalLifeExpiration.value_or(animalLifeExpiration);
        flags = entry.deadAnimalTrackSent.value_or(deadAnimalTrackSent);
        if (times.size() < capacity) {
            times.resize(capacity, fresh);
        }
        if (flags.size() < capacity) {
            flags.resize(capacity, false);
        }
        slots = entry.enclosedAnimals;
    } else {
        // Play fills the lowest free slot first and the views read the animals from slot 0 up: the
        // stored animals move there in slot order, each with its own life and death flag.
        times.assign(capacity, fresh);
        flags.assign(capacity, false);
        std::int32_t to = 0;
        // The set iterates in ascending order and holds no more animals than the capacity, so the
        // target stays in range. With stored slots 1 and 7 and capacity 3, 1 moves to 0 and 7 to
        // 1, which keeps the fresh time if the stored array has only 3 elements.
        for (const std::int32_t from : entry.enclosedAnimals) {
            const auto at = static_cast<std::size_t>(to);
            if (from >= 0 && entry.animalLifeExpiration &&
                static_cast<std::size_t>(from) < entry.animalLifeExpiration->size()) {
                times[at] = (*entry.animalLifeExpiration)[static_cast<std::size_t>(from)];
            }
            if (from >= 0 && entry.deadAnimalTrackSent &&
                static_cast<std::size_t>(from) < entry.deadAnimalTrackSent->size()) {
                flags[at] = (*entry.deadAnimalTrackSent)[static_cast<std::size_t>(from)];
            }
            slots.insert(to++);
        }
    }
    // The checks and copies are done by now, so a throw from them leaves the old state whole. No
    // event is raised here, which is why IslandData::LoadEnclosure updates its free list itself.
    animalIndex = entry.animalIndex;
    animalKind = entry.animalKind;
    maxNumAnimals = static_cast<int>(capacity);
    enclosedAnimals = std::move(slots);
    animalLifeExpiration = std::move(times);
    deadAnimalTrackSent = std::move(flags);
    // Must follow the assignments, since it reads the members; the loaded flags keep a known death
    // from being reported again.
    TrackDeadAnimals();
}

} // namespace zoo
