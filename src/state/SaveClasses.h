/*
 * Describes the classes of a save as data: name, library and ordered members with their types. The
 * order is that of the values in the stream, and OwnStreamReader takes them by position, so a
 * change here needs the same change there. The graph decoder looks members up by name instead. The
 * dictionary and the set each have two records under one name, with and without their contents.
 */
#pragma once

#include "nrbf/Graph.h"
#include "state/SaveTypeNames.h"

#include <memory>
#include <string>
#include <vector>

// The class records of the snapshot's types as the save codec writes them (internal to state/): the
// encoder writes them, and the decoder lays out by them a record that carries no member types.
namespace zoo::savenames {

// An empty library goes with types that members name through TypeInfo::SystemClass; types named
// through TypeInfo::Class carry their library, and the two must agree.
std::shared_ptr<const nrbf::ClassInfo> MakeClass(std::string name, std::string library,
                                                 std::vector<nrbf::MemberInfo> members);

// The class records the writer emits, the same for every save: built once.
struct SaveClasses {
    // Must stay the first member: the initializers below read it, and members are initialized in
    // the order of declaration.
    TypeNames names;
    nrbf::TypeInfo pairType = nrbf::TypeInfo::SystemClass(names.pair);
    // These eight members are the most OwnStreamReader accepts in a class record; with a ninth it
    // would refuse the save and leave it to the graph reader.
    std::shared_ptr<const nrbf::ClassInfo> gameInfo =
        MakeClass("sGameData", names.library,
                  {{"waitingReward", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Boolean)},
                   {"rewardOnTime", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::DateTime)},
                   {"fillUpTime", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::DateTime)},
                   {"remainingBoxes", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"currentIslandId", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"enclosures", nrbf::TypeInfo::SystemClass(names.dictionary)},
                   {"tutorialStep", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"foodCount", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)}});
    // Without KeyValuePairs: OwnStreamReader knows an empty dictionary by its three members.
    std::shared_ptr<const nrbf::ClassInfo> emptyDictionaryInfo =
        MakeClass(names.dictionary, "",
                  {{"Version", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"Comparer", nrbf::TypeInfo::SystemClass(names.enumComparer)},
                   {"HashSize", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)}});
    // KnownMemberTypes uses this fuller record for both forms, since it finds types by member
    // name.
    std::shared_ptr<const nrbf::ClassInfo> dictionaryInfo =
        MakeClass(names.dictionary, "",
                  {{"Version", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"Comparer", nrbf::TypeInfo::SystemClass(names.enumComparer)},
                   {"HashSize", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"KeyValuePairs", nrbf::TypeInfo::SystemClass(names.pair + "[]")}});
    std::shared_ptr<const nrbf::ClassInfo> enumComparerInfo = MakeClass(names.enumComparer, "", {});
    std::shared_ptr<const nrbf::ClassInfo> pairInfo =
        MakeClass(names.pair, "",
                  {{"key", nrbf::TypeInfo::Class("AnimalKind", names.library)},
                   {"value", nrbf::TypeInfo::Class("sEnclosureData", names.library)}});
    // An enumeration is stored as a class with one number: kind 5 is this record followed by the
    // Int32 5.
    std::shared_ptr<const nrbf::ClassInfo> kindInfo = MakeClass(
        "AnimalKind", names.library, {{"value__", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)}});
    // The two arrays are declared differently: the DateTime one by a class name, the Boolean one
    // by a primitive type code. The decoder's ArrayTypes allows both.
    std::shared_ptr<const nrbf::ClassInfo> enclosureInfo =
        MakeClass("sEnclosureData", names.library,
                  {{"animalIndex", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"animalKind", nrbf::TypeInfo::Class("AnimalKind", names.library)},
                   {"enclosedAnimals", nrbf::TypeInfo::Class(names.hashSet, SystemCoreLibrary)},
                   {"maxNumAnimals", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"animalLifeExpiration", nrbf::TypeInfo::SystemClass("System.DateTime[]")},
                   {"deadAnimalTrackSent", nrbf::TypeInfo::PrimitiveArray(nrbf::PrimitiveType::Boolean)}});
    std::shared_ptr<const nrbf::ClassInfo> emptySetInfo =
        MakeClass(names.hashSet, SystemCoreLibrary,
                  {{"Version", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"Comparer", nrbf::TypeInfo::SystemClass(names.intComparer)},
                   {"Capacity", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)}});
    // Elements is the fourth member, by which OwnStreamReader knows that an array of slots follows
    // later.
    std::shared_ptr<const nrbf::ClassInfo> setInfo =
        MakeClass(names.hashSet, SystemCoreLibrary,
                  {{"Version", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"Comparer", nrbf::TypeInfo::SystemClass(names.intComparer)},
                   {"Capacity", nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},
                   {"Elements", nrbf::TypeInfo::PrimitiveArray(nrbf::PrimitiveType::Int32)}});
    // No members, so no values follow the record.
    std::shared_ptr<const nrbf::ClassInfo> intComparerInfo = MakeClass(names.intComparer, "", {});
};

// Returns the same object on each call, so pointers to its records stay valid until static objects
// are destroyed at exit.
const SaveClasses& Classes();

} // namespace zoo::savenames
