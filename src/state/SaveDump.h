#pragma once

#include "engine/base/Json.h"
#include "state/sGameData.h"

namespace zoo {

// The JSON form of a snapshot that `zoo-save dump` prints and `zoo-save write` reads: the sGameData
// members by name, date-times as {"ticks": N, "kind": "Unspecified"|"Utc"|"Local"}, AnimalKind
// values by name (a number that is no species as its decimal text, "14", as .NET writes it), the dictionary
// as an array of {"key": KIND, "value": {...}} in stream order, sets as ascending arrays, a missing array as
// null.
engine::Json ToDumpJson(const sGameData& data);

// The reverse; every member must be present (the two arrays may be null or left out) and no other
// member may be. Throws SaveFormatError naming the field, e.g. "enclosures[1].value.maxNumAnimals:
// expected an integer, found a string"; the values pass ValidateSnapshot.
sGameData FromDumpJson(const engine::Json& json);

} // namespace zoo
