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

// The snapshot as one MS-NRBF graph, in the shapes and with the type names the .NET
// BinaryFormatter writes for the game's types (the dictionary and set versions are the number of
// entries, as for collections filled once).
std::vector<std::uint8_t> EncodeSave(const sGameData& data);

// Reads a save file into the snapshot as .NET reads it into the game's types: the root must be an
// sGameData; the snapshot types are matched by type name (never by library), members by exact name;
// a scalar member may be declared Primitive or Object (a boxed value) and an Int32 one may hold any
// integral kind that widens to Int32 (Byte, SByte, Int16, UInt16, Char), and an AnimalKind one
// declared Object may hold its number boxed; dictionary entries are
// taken in stream order, species numbers outside the enumeration included; a slot listed twice is
// one slot; a member the stream lacks (or a null one) is read as absent (zero, false, empty,
// nullopt) and one the snapshot lacks is passed over; class records without member types are read
// for the snapshot's own classes. Then ValidateSnapshot. Throws SaveFormatError naming the field.
sGameData DecodeSave(std::span<const std::uint8_t> bytes);

// The checks on the values that .NET's reading itself makes or that no loader could settle, shared
// by DecodeSave and the dump reader: no species twice (the .NET dictionary refuses a second key)
// and each entry of a species the game knows holds that species. Capacities, slots and arrays are
// the loader's business (EnclosureData::Load). Throws SaveFormatError naming the field, e.g.
// "enclosures[1].key: Zebra has a second entry".
void ValidateSnapshot(const sGameData& data);

// The message of an error and of every error it wraps, outermost first, innermost last.
std::vector<std::string> ErrorMessages(const std::exception& error);

} // namespace zoo
