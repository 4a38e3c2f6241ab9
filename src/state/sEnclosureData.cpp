/*
 * Copies a live enclosure's values into the saved form; enclosedAnimalsAbsent keeps its default of
 * false, so an empty set stays distinct from an absent one.
 */
#include "state/sEnclosureData.h"

#include "state/EnclosureData.h"

namespace zoo {

sEnclosureData::sEnclosureData(const EnclosureData& data)
    : animalIndex(data.AnimalIndex()), animalKind(data.AnimalKind()), enclosedAnimals(data.EnclosedAnimals()),
      maxNumAnimals(data.MaxNumAnimals()), animalLifeExpiration(data.AnimalLifeExpiration()),
      deadAnimalTrackSent(data.DeadAnimalTrackSent()) {}

} // namespace zoo
