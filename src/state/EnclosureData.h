#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Event.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace zoo {

struct sEnclosureData;

// One enclosure: a fixed number of animal slots for one species. Nothing ticks: a slot's health is
// computed on demand from its life expiration and the engine clock, so time wears animals down also
// while the game is closed. Dead animals keep their slots; no operation empties one.
//
// Invariants: slot indices run from 0 to MaxNumAnimals - 1, both per-slot arrays have MaxNumAnimals
// elements, and every slot carries an expiration whether or not it holds an animal.
class EnclosureData {
public:
    // Raised by AddAnimal, in this order: the new animal's health, the new count, and (when the last free
    // slot was taken) the enclosure's species. The island's completion logic runs inside the third.
    engine::Event<int, float> OnAnimalHealthChanged;
    engine::Event<> OnNumAnimalsChanged;
    engine::Event<zoo::AnimalKind> OnEnclosureFull;

    // The slices of a full health bar, and the hours of life at full health: one slice is one hour.
    float HealthSlices = 24.0F;

    EnclosureData(zoo::AnimalKind kind, int maxNumAnimals);
    EnclosureData(const EnclosureData&) = delete;
    EnclosureData& operator=(const EnclosureData&) = delete;

    int AnimalIndex() const { return animalIndex; }
    void SetAnimalIndex(int value) { animalIndex = value; }
    zoo::AnimalKind AnimalKind() const { return animalKind; }
    void SetAnimalKind(zoo::AnimalKind value) { animalKind = value; }
    int MaxNumAnimals() const { return maxNumAnimals; }
    void SetMaxNumAnimals(int value) { maxNumAnimals = value; }
    const std::vector<engine::DateTime>& AnimalLifeExpiration() const { return animalLifeExpiration; }
    void SetAnimalLifeExpiration(std::vector<engine::DateTime> value) {
        animalLifeExpiration = std::move(value);
    }
    const std::set<std::int32_t>& EnclosedAnimals() const { return enclosedAnimals; }
    void SetEnclosedAnimals(std::set<std::int32_t> value) { enclosedAnimals = std::move(value); }
    const std::vector<bool>& DeadAnimalTrackSent() const { return deadAnimalTrackSent; }
    void SetDeadAnimalTrackSent(std::vector<bool> value) { deadAnimalTrackSent = std::move(value); }

    int NumAnimals() const { return static_cast<int>(enclosedAnimals.size()); }
    bool IsFull() const { return NumAnimals() == maxNumAnimals; }
    bool IsEmpty() const { return NumAnimals() == 0; }
    // Some occupied slot's health is at or below 0.
    bool HasDeathAnimals() const;

    // 1 is a full life (HealthSlices hours left), 0 the moment it runs out, below 0 the time since death
    // in the same unit; never clamped. Throws std::out_of_range for a slot outside the enclosure.
    float GetAnimalHealth(int index) const;
    // The health rounded away from zero to whole slices, as the views show it: any life left shows at
    // least one slice, and a just-dead animal one slice below zero.
    float GetRoundedAnimalHealth(int index) const;
    // Rounds away from zero to a multiple of fixedBase; 0 in either argument returns number unchanged.
    static float roundUp(float number, float fixedBase);
    // The sum of the positive rounded healths of all slots over the number of animals; not finite for an
    // empty enclosure.
    float AvgHealth() const;

    // Puts an animal into the lowest free slot at full health; does nothing when the enclosure is full.
    void AddAnimal();
    // Feeding: the slot back to a full life from now, its death no longer reported.
    void FillUpAnimalHealth(int index);
    // Every slot, occupied or not, to a full life; raises nothing.
    void FillUpAnimalsHealth();
    // The slot to exactly half a life from now, whatever it was before; raises nothing.
    void HealAnimal(int index);
    // Every slot at half a life, for the feeding lesson of the onboarding.
    void FakeAnimalsHealth();

    // Reports the death of the slot's animal once: nothing for an empty slot or one already reported.
    void TrackAnimalDeath(int index, bool onload);
    // Reports, as found on load, every dead animal not reported yet.
    void TrackDeadAnimals();

    // Restores the enclosure from a save file entry and reports the deaths found. The entry is checked
    // first: a bad one throws std::invalid_argument and leaves the enclosure as it was.
    //
    // The stored capacity is not taken as it stands, since the views have the layout's places and a
    // capacity of 0 or one below the animals held breaks play. The rule that keeps every stored animal:
    // the capacity is the layout's, or the number of stored animals when that is more. Animals whose
    // slots all fall inside it keep them; otherwise they move, in slot order, to the lowest slots, each
    // with its own life expiration and death flag. A slot without a stored value (an absent or short
    // array, a new slot) starts as in a new enclosure: a full life from now, nothing reported. So an
    // enclosure saved full at capacity 2 loads 2 of 3 and takes one more animal, and one holding 5
    // animals loads full at 5; the next save writes the loaded capacity.
    void Load(const sEnclosureData& entry);
    // Throws std::invalid_argument, naming what is wrong, for an entry that is not of this enclosure's
    // species or that holds more than MaxLoadedAnimals animals.
    void CheckEntry(const sEnclosureData& entry) const;

    // More animals in one saved enclosure is no game's save: refused rather than played.
    static constexpr int MaxLoadedAnimals = 64;

private:
    std::size_t Slot(int index) const;

    int animalIndex = 0;
    zoo::AnimalKind animalKind = zoo::AnimalKind::Zebra;
    int maxNumAnimals = 0;
    // The capacity the layout built, which Load keeps unless more animals were stored.
    int layoutCapacity = 0;
    std::vector<engine::DateTime> animalLifeExpiration;
    std::set<std::int32_t> enclosedAnimals;
    std::vector<bool> deadAnimalTrackSent;
};

} // namespace zoo
