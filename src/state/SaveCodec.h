#pragma once

#include "state/sGameData.h"

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zoo {

// A save file that does not hold a valid snapshot. When the stream itself is malformed the
// nrbf::FormatError is nested inside (std::throw_with_nested); ErrorMessages unwraps the chain.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The library under which the snapshot types are recorded: the .NET formatter's name for the
// game's own assembly, as the fixtures show it. Readers ignore it.
inline constexpr std::string_view SaveLibraryName =
    "ZooSave, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Largest enclosure capacity a save may hold (the game's enclosures have 3 slots).
inline constexpr std::int32_t MaxSlotsPerEnclosure = 64;

// The snapshot as one MS-NRBF graph, in the shapes and with the type names the .NET
// BinaryFormatter writes for the game's types (the dictionary and set versions are the number of
// entries, as for collections filled once).
std::vector<std::uint8_t> EncodeSave(const sGameData& data);

// Reads a save file as the game does: the root must be an sGameData; the snapshot types are
// matched by type name (never by library), members by exact name and member type, dictionary
// entries taken in stream order; a member the stream lacks is read as absent (zero, false, empty,
// nullopt) and one the snapshot lacks is passed over; class records without member types are read
// for the snapshot's own classes. Then ValidateSnapshot. Throws SaveFormatError naming the field.
sGameData DecodeSave(std::span<const std::uint8_t> bytes);

// The checks on the values themselves, shared by DecodeSave and the dump reader: species numbers
// 0-13, capacity 1..MaxSlotsPerEnclosure, both arrays (when present) at least as long as the capacity and at
// most MaxSlotsPerEnclosure, slot indices below it, each key equal to its entry's animalKind, no species
// twice. Throws SaveFormatError naming the field, e.g. "enclosures[2].value.maxNumAnimals: ...".
void ValidateSnapshot(const sGameData& data);

// The message of an error and of every error it wraps, outermost first, innermost last.
std::vector<std::string> ErrorMessages(const std::exception& error);

} // namespace zoo
