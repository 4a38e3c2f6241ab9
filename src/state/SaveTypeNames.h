#pragma once

#include "state/SaveCodec.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The save codec's knowledge of .NET (internal to state/): the type names the BinaryFormatter
// records for the snapshot's collections, and how .NET sizes their bucket tables.
namespace zoo::savenames {

inline const std::string CoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string SystemCoreLibrary =
    "System.Core, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

inline constexpr std::string_view DictionaryBase = "System.Collections.Generic.Dictionary`2";
inline constexpr std::string_view PairBase = "System.Collections.Generic.KeyValuePair`2";
inline constexpr std::string_view HashSetBase = "System.Collections.Generic.HashSet`1";

// Base[[A],[B]] for the assembly-qualified argument names A, B.
std::string Generic(std::string_view base, std::initializer_list<std::string> arguments);

// The full names the writer records.
struct TypeNames {
    std::string library{SaveLibraryName};
    std::string kindArgument = "AnimalKind, " + library;
    std::string enclosureArgument = "sEnclosureData, " + library;
    std::string int32Argument = "System.Int32, " + CoreLibrary;
    std::string dictionary = Generic(DictionaryBase, {kindArgument, enclosureArgument});
    std::string enumComparer = Generic("System.Collections.Generic.EnumEqualityComparer`1", {kindArgument});
    std::string pair = Generic(PairBase, {kindArgument, enclosureArgument});
    std::string hashSet = Generic(HashSetBase, {int32Argument});
    std::string intComparer =
        Generic("System.Collections.Generic.GenericEqualityComparer`1", {int32Argument});
};

// The argument type names of a generic type name such as Base[[A, lib],[B, lib]], without their
// libraries; nullopt when the name is not an instance of base.
std::optional<std::vector<std::string>> GenericArguments(std::string_view name, std::string_view base);

// True when name is base instantiated with exactly these argument type names, whatever the libraries.
bool IsGeneric(std::string_view name, std::string_view base,
               std::initializer_list<std::string_view> arguments);

// The bucket-table size of a .NET Dictionary or HashSet filled one element at a time: 0 when
// empty, 3, then the next prime of .NET's table at least twice the old size whenever it is full.
std::int32_t HashSize(std::size_t count);

} // namespace zoo::savenames
