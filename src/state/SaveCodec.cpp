#include "state/SaveCodec.h"

#include "nrbf/Reader.h"
#include "state/OwnSaveReader.h"
#include "state/SaveClasses.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>

namespace zoo {
namespace {

using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::ObjectId;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;
using namespace savenames;

// --- decoding ------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw SaveFormatError(path + ": " + message);
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Join(const std::string& path, std::string_view member) {
    // The root has an empty path, so its members come out as remainingBoxes and not as
    // .remainingBoxes.
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}

// Where the decoder stands, e.g. enclosures[2].value.animalKind: a chain on the stack, put into
// words only when something fails, since nearly every read succeeds.
struct Path {
    // A plain pointer, so the parent has to outlive this Path. A temporary passed straight into a
    // call is fine, as it lasts until the call returns; a named Path needs a named parent. The
    // member name is likewise only viewed, not copied.
    const Path* parent = nullptr; // nullptr for the root
    std::string_view member;
    std::optional<std::size_t> index; // an element of parent rather than a member

    Path Member(std::string_view name) const { return Path{this, name, std::nullopt}; }
    Path Index(std::size_t i) const { return Path{this, {}, i}; }

    std::string Text() const {
        if (!parent) {
            return std::string(member);
        }
        // Recurses up to the root and builds the text on the way back: an empty root, then
        // enclosures, then enclosures[2], then enclosures[2].value.
        const std::string owner = parent->Text();
        // The qualification is needed because the member function Index hides the free function of
        // that name in here.
        return index ? zoo::Index(owner, *index) : Join(owner, member);
    }
};

[[noreturn]] void Fail(const Path& path, const std::string& message) {
    Fail(path.Text(), message);
}

class Decoder {
public:
    explicit Decoder(const Graph& graph) : graph(graph) {}

    sGameData Run() {
        // AsClass gives a null pointer for an object of another sort, such as an array, so both
        // that and a class of another name end in the same error.
        const ClassObject* root = graph.AsClass(graph.Root());
        if (!root || root->TypeName() != "sGameData") {
            throw SaveFormatError("the save file's root is " + Describe(graph.Root()) + ", not an sGameData");
        }
        // Members that a later version of the game added are passed over, as the .NET formatter
        // does: the reader has already checked that they are well formed.
        const Path path; // the root's members are named as in the dump
        sGameData data;
        const auto waiting = Scalar(*root, "waitingReward", PrimitiveType::Boolean, path);
        // A missing flag counts as false, just as the missing numbers below count as 0.
        data.waitingReward = waiting && waiting->AsBoolean();
        data.rewardOnTime = DateTimeMember(*root, "rewardOnTime", path);
        data.fillUpTime = DateTimeMember(*root, "fillUpTime", path);
        data.remainingBoxes = Int32Member(*root, "remainingBoxes", path);
        data.currentIslandId = Int32Member(*root, "currentIslandId", path);
        // A missing or null dictionary is accepted and leaves the list of enclosures empty.
        if (const auto dictionary = Reference(*root, "enclosures", ClassTypes, path)) {
            data.enclosures = Enclosures(*dictionary, path.Member("enclosures"));
        }
        data.tutorialStep = Int32Member(*root, "tutorialStep", path);
        data.foodCount = Int32Member(*root, "foodCount", path);
        return data;
    }

private:
    // The declared type only says what a member may hold. A member declared as plain Object is let
    // through here, and the class of the object found in it is checked afterwards.
    static constexpr std::array ClassTypes = {BinaryType::SystemClass, BinaryType::Class, BinaryType::Object};
    static constexpr std::array ArrayTypes = {BinaryType::SystemClass, BinaryType::PrimitiveArray,
                                              BinaryType::Object};

    // The class checks that depend on the class record alone; objects of one record share it.
    enum Role { PairRole, KindRole, EnclosureRole, SetRole, RoleCount };

    // Compares record addresses, not names, which makes the test cheap for the many objects that
    // share one record. Each role remembers just the last accepted record; a different one simply
    // goes through the full check again.
    bool Accepted(const ClassObject& object, Role role) const { return accepted[role] == object.info.get(); }
    void Accept(const ClassObject& object, Role role) { accepted[role] = object.info.get(); }

    std::string Describe(ObjectId id) const {
        if (const auto* c = graph.AsClass(id)) {
            return "a " + c->TypeName();
        }
        // With classes and arrays ruled out, whatever remains is described as a string.
        return graph.AsArray(id) ? "an array" : "a string";
    }

    std::string Describe(const Value& v) const {
        if (v.IsNull()) {
            return "null";
        }
        if (v.IsPrimitive()) {
            return "a " + v.AsPrimitive().Describe();
        }
        return Describe(v.AsObject());
    }

    static void KnownMembers(const ClassObject& object, const Path& path,
                             std::initializer_list<std::string_view> known) {
        // Used for pairs and species, where an extra member is an error, unlike on the root and
        // the enclosures. Members that are missing are not reported here; the code that reads them
        // deals with that.
        for (const auto& member : object.info->members) {
            if (std::find(known.begin(), known.end(), member.name) == known.end()) {
                Fail(path.Member(member.name), "an unknown member of " + object.TypeName());
            }
        }
    }

    // A primitive member as .NET sets a field of `type` from it: declared Primitive or Object (a boxed
    // value), and for an Int32 field any integral kind that widens to Int32 implicitly. nullopt when
    // the class lacks the member or it holds null, which leaves the field at its default.
    std::optional<Primitive> Scalar(const ClassObject& object, std::string_view name, PrimitiveType type,
                                    const Path& path) const {
        const auto index = object.info->IndexOf(name);
        if (!index) {
            return std::nullopt;
        }
        const TypeInfo& declared = object.info->members[*index].type;
        const Value& v = object.values.at(*index);
        const std::string wanted(nrbf::PrimitiveTypeName(type));
        if (declared.binaryType == BinaryType::Object) {
            if (v.IsNull()) {
                return std::nullopt;
            }
            if (!v.IsPrimitive()) {
                Fail(path.Member(name), "expected a boxed " + wanted + ", found " + Describe(v));
            }
            if (auto converted = Widened(v.AsPrimitive(), type)) {
                return converted;
            }
            Fail(path.Member(name), "a boxed " + v.AsPrimitive().Describe() + " cannot be read as " + wanted);
        }
        if (declared.binaryType == BinaryType::Primitive) {
            if (auto converted = Widened(v.AsPrimitive(), type)) {
                return converted;
            }
        }
        Fail(path.Member(name),
             "member type " + declared.Describe() + ", expected " + TypeInfo::Primitive(type).Describe());
    }

    // The value as a field of `type` takes it, or nullopt when .NET would refuse the conversion.
    static std::optional<Primitive> Widened(const Primitive& value, PrimitiveType type) {
        if (value.Type() == type) {
            return value;
        }
        if (type != PrimitiveType::Int32) {
            return std::nullopt;
        }
        switch (value.Type()) {
        case PrimitiveType::Byte:
            return Primitive::Int32(value.AsByte());
        case PrimitiveType::SByte:
            return Primitive::Int32(value.AsSByte());
        case PrimitiveType::Int16:
            return Primitive::Int32(value.AsInt16());
        case PrimitiveType::UInt16:
            return Primitive::Int32(value.AsUInt16());
        case PrimitiveType::Char:
            // A .NET char is one UTF-16 unit: a code point past it is not a char at all.
            if (value.AsChar() <= 0xFFFF) {
                return Primitive::Int32(static_cast<std::int32_t>(value.AsChar()));
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::int32_t Int32Member(const ClassObject& object, std::string_view name, const Path& path) const {
        const auto v = Scalar(object, name, PrimitiveType::Int32, path);
        // The 0 for a missing member has different effects: remainingBoxes becomes an empty stock,
        // value__ becomes species number 0, and maxNumAnimals is later refused by
        // ValidateEnclosure, which wants at least 1.
        return v ? v->AsInt32() : 0;
    }

    engine::DateTime DateTimeMember(const ClassObject& object, std::string_view name,
                                    const Path& path) const {
        const auto v = Scalar(object, name, PrimitiveType::DateTime, path);
        // The raw value goes through FromBinaryRaw, the counterpart of the ToBinaryRaw used when
        // encoding. A missing member gives a default DateTime.
        return v ? engine::DateTime::FromBinaryRaw(v->AsDateTimeRaw()) : engine::DateTime();
    }

    // The object a member refers to (inline or by reference); nullopt when absent or null.
    template <std::size_t N>
    std::optional<ObjectId> Reference(const ClassObject& object, std::string_view name,
                                      const std::array<BinaryType, N>& allowed, const Path& owner) const {
        // Absent and null look the same to the caller, who decides what that means: no entries for
        // the dictionary, an error for a pair's key or value, and the absent mark for an
        // enclosure's set.
        const auto index = object.info->IndexOf(name);
        if (!index) {
            return std::nullopt;
        }
        const nrbf::MemberInfo& member = object.info->members[*index];
        if (std::find(allowed.begin(), allowed.end(), member.type.binaryType) == allowed.end()) {
            Fail(owner.Member(name), "member type " + member.type.Describe() + " cannot hold this member");
        }
        const Value& v = object.values.at(*index);
        if (v.IsNull()) {
            return std::nullopt;
        }
        if (!v.IsObject()) {
            Fail(owner.Member(name), "expected an object, found " + Describe(v));
        }
        return v.AsObject();
    }

    const ClassObject& Class(ObjectId id, const Path& path, std::string_view expected) const {
        // Only makes sure that the object is a class instance; the expected text serves the
        // message alone. Callers still have to check the type name.
        const ClassObject* object = graph.AsClass(id);
        if (!object) {
            Fail(path, "expected " + std::string(expected) + ", found " + Describe(id));
        }
        return *object;
    }

    const nrbf::ArrayObject& PrimitiveArray(ObjectId id, PrimitiveType type, const Path& path) const {
        const nrbf::ArrayObject* array = graph.AsArray(id);
        // A lambda, so that the text is put together only when one of the checks fails.
        const auto expected = [&] { return "an array of " + std::string(nrbf::PrimitiveTypeName(type)); };
        if (!array) {
            Fail(path, "expected " + expected() + ", found " + Describe(id));
        }
        // Once the array is known to be one-dimensional with primitive elements of the wanted
        // type, callers read each element with AsPrimitive and check no further.
        if (array->arrayType != nrbf::BinaryArrayType::Single ||
            array->elementType.binaryType != BinaryType::Primitive ||
            array->elementType.primitiveType != type) {
            Fail(path, "expected " + expected() + ", found an array of " + array->elementType.Describe());
        }
        return *array;
    }

    std::vector<std::pair<AnimalKind, sEnclosureData>> Enclosures(ObjectId id, const Path& path) {
        const ClassObject& dictionary = Class(id, path, "a Dictionary");
        if (!IsGeneric(dictionary.TypeName(), DictionaryBase, {"AnimalKind", "sEnclosureData"})) {
            Fail(path,
                 "expected a Dictionary from AnimalKind to sEnclosureData, found a " + dictionary.TypeName());
        }
        const auto pairsId = Reference(dictionary, "KeyValuePairs", ArrayTypes, path);
        if (!pairsId) {
            return {};
        }
        const nrbf::ArrayObject* pairs = graph.AsArray(*pairsId);
        if (!pairs || pairs->arrayType != nrbf::BinaryArrayType::Single ||
            pairs->elementType.binaryType == BinaryType::Primitive) {
            Fail(path.Member("KeyValuePairs"),
                 "expected an array of key/value pairs, found " + Describe(*pairsId));
        }
        std::vector<std::pair<AnimalKind, sEnclosureData>> entries;
        entries.reserve(pairs->elements.size());
        for (std::size_t i = 0; i < pairs->elements.size(); ++i) {
            const Path entryPath = path.Index(i);
            const Value& element = pairs->elements[i];
            if (!element.IsObject()) {
                Fail(entryPath, "expected a key/value pair, found " + Describe(element));
            }
            const ClassObject& pair = Class(element.AsObject(), entryPath, "a key/value pair");
            if (!Accepted(pair, PairRole)) {
                if (!IsGeneric(pair.TypeName(), PairBase, {"AnimalKind", "sEnclosureData"})) {
                    Fail(entryPath, "expected a KeyValuePair of AnimalKind and sEnclosureData, found a " +
                                        pair.TypeName());
                }
                KnownMembers(pair, entryPath, {"key", "value"});
                Accept(pair, PairRole);
            }
            const auto key = KindMember(pair, "key", entryPath);
            if (!key) {
                Fail(entryPath.Member("key"), "the key is missing");
            }
            const auto value = Reference(pair, "value", ClassTypes, entryPath);
            if (!value) {
                Fail(entryPath.Member("value"), "the value is missing");
            }
            entries.emplace_back(*key, Enclosure(*value, entryPath.Member("value")));
        }
        return entries;
    }

    // An AnimalKind member: the enumeration's own record or, in a member declared Object, its number
    // boxed, which .NET sets into an enumeration field as well. nullopt when absent or null.
    std::optional<AnimalKind> KindMember(const ClassObject& owner, std::string_view name, const Path& path) {
        const auto index = owner.info->IndexOf(name);
        if (index && owner.info->members[*index].type.binaryType == BinaryType::Object &&
            owner.values.at(*index).IsPrimitive()) {
            const Primitive& boxed = owner.values.at(*index).AsPrimitive();
            if (const auto number = Widened(boxed, PrimitiveType::Int32)) {
                return static_cast<AnimalKind>(number->AsInt32());
            }
            Fail(path.Member(name), "a boxed " + boxed.Describe() + " cannot be read as an AnimalKind");
        }
        if (const auto id = Reference(owner, name, ClassTypes, path)) {
            return Kind(*id, path.Member(name));
        }
        return std::nullopt;
    }

    AnimalKind Kind(ObjectId id, const Path& path) {
        const ClassObject& object = Class(id, path, "an AnimalKind");
        if (!Accepted(object, KindRole)) {
            if (object.TypeName() != "AnimalKind") {
                Fail(path, "expected an AnimalKind, found a " + object.TypeName());
            }
            KnownMembers(object, path, {"value__"});
            Accept(object, KindRole);
        }
        // A number outside the enumeration is a valid .NET enumeration value all the same.
        return static_cast<AnimalKind>(Int32Member(object, "value__", path));
    }

    sEnclosureData Enclosure(ObjectId id, const Path& path) {
        const ClassObject& object = Class(id, path, "an sEnclosureData");
        if (!Accepted(object, EnclosureRole)) {
            // Unknown members are passed over, as on the root.
            if (object.TypeName() != "sEnclosureData") {
                Fail(path, "expected an sEnclosureData, found a " + object.TypeName());
            }
            Accept(object, EnclosureRole);
        }
        sEnclosureData e;
        e.animalIndex = Int32Member(object, "animalIndex", path);
        e.maxNumAnimals = Int32Member(object, "maxNumAnimals", path);
        if (const auto kind = KindMember(object, "animalKind", path)) {
            e.animalKind = *kind;
        }
        if (const auto set = Reference(object, "enclosedAnimals", ClassTypes, path)) {
            e.enclosedAnimals = Slots(*set, path.Member("enclosedAnimals"));
        } else {
            e.enclosedAnimalsAbsent = true;
        }
        if (const auto array = Reference(object, "animalLifeExpiration", ArrayTypes, path)) {
            const auto& elements =
                PrimitiveArray(*array, PrimitiveType::DateTime, path.Member("animalLifeExpiration")).elements;
            std::vector<engine::DateTime> times;
            times.reserve(elements.size());
            for (const auto& v : elements) {
                times.push_back(engine::DateTime::FromBinaryRaw(v.AsPrimitive().AsDateTimeRaw()));
            }
            e.animalLifeExpiration = std::move(times);
        }
        if (const auto array = Reference(object, "deadAnimalTrackSent", ArrayTypes, path)) {
            const auto& elements =
                PrimitiveArray(*array, PrimitiveType::Boolean, path.Member("deadAnimalTrackSent")).elements;
            std::vector<bool> flags;
            flags.reserve(elements.size());
            for (const auto& v : elements) {
                flags.push_back(v.AsPrimitive().AsBoolean());
            }
            e.deadAnimalTrackSent = std::move(flags);
        }
        return e;
    }

    std::set<std::int32_t> Slots(ObjectId id, const Path& path) {
        const ClassObject& set = Class(id, path, "a HashSet");
        // An empty set and a full one have records of their own, often one per set: the name
        // alone decides here, so compare it with the last accepted before parsing it.
        if (!Accepted(set, SetRole) && !(accepted[SetRole] && accepted[SetRole]->name == set.TypeName())) {
            if (!IsGeneric(set.TypeName(), HashSetBase, {"System.Int32"})) {
                Fail(path, "expected a HashSet of Int32, found a " + set.TypeName());
            }
            Accept(set, SetRole);
        }
        std::set<std::int32_t> slots;
        const auto elements = Reference(set, "Elements", ArrayTypes, path);
        if (!elements) {
            return slots;
        }
        // A slot listed twice is one slot, as the .NET set takes it.
        for (const auto& v :
             PrimitiveArray(*elements, PrimitiveType::Int32, path.Member("Elements")).elements) {
            slots.insert(v.AsPrimitive().AsInt32());
        }
        return slots;
    }

    const Graph& graph;
    // Starts with null pointers, so the first object of each role goes through the full check.
    std::array<const ClassInfo*, RoleCount> accepted{};
};

// The member types of the snapshot's own classes, for streams whose class records carry none
// (FormatterTypeStyle.TypesWhenNeeded): the same as the writer records, matched by type name.
std::optional<std::vector<TypeInfo>> KnownMemberTypes(const ClassInfo& record) {
    const SaveClasses& c = Classes();
    const ClassInfo* known = nullptr;
    if (record.name == "sGameData") {
        known = c.gameInfo.get();
    } else if (record.name == "sEnclosureData") {
        known = c.enclosureInfo.get();
    } else if (record.name == "AnimalKind") {
        known = c.kindInfo.get();
    } else if (IsGeneric(record.name, PairBase, {"AnimalKind", "sEnclosureData"})) {
        known = c.pairInfo.get();
    } else if (IsGeneric(record.name, DictionaryBase, {"AnimalKind", "sEnclosureData"})) {
        // The record of the filled form also serves an empty dictionary, whose members are a
        // subset of it. The same goes for the set below.
        known = c.dictionaryInfo.get();
    } else if (IsGeneric(record.name, HashSetBase, {"System.Int32"})) {
        known = c.setInfo.get();
    } else {
        return std::nullopt;
    }
    std::vector<TypeInfo> types;
    types.reserve(record.members.size());
    // Follows the order of the stream's record, not that of the known class, because each type has
    // to line up with the member at the same position.
    for (const auto& member : record.members) {
        const auto index = known->IndexOf(member.name);
        // A single unfamiliar member gives up on the whole record, since its type cannot be told
        // and a partial list would not line up.
        if (!index) {
            return std::nullopt;
        }
        types.push_back(known->members[*index].type);
    }
    return types;
}

void CollectMessages(const std::exception& error, std::vector<std::string>& out) {
    out.emplace_back(error.what());
    try {
        // Throws the exception nested in this one, if there is one, and returns quietly otherwise,
        // which ends the recursion. Messages therefore run from the outermost error to the
        // innermost cause.
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        CollectMessages(inner, out);
    } catch (...) {
        // Such an error has no message to read and nothing further to unwrap, so a fixed text
        // closes the list.
        out.emplace_back("an error that is not a std::exception");
    }
}

constexpr std::size_t KeptObjects = 4096;
constexpr std::size_t KeptValues = 16384;

// The values a graph's objects have room for: a null run may make one array huge.
std::size_t HeldValues(const Graph& graph) {
    std::size_t held = 0;
    for (std::uint32_t i = 0; i < graph.Size(); ++i) {
        const nrbf::Object& object = graph.Get(ObjectId{i});
        if (const auto* c = std::get_if<ClassObject>(&object)) {
            held += c->values.capacity();
        } else if (const auto* a = std::get_if<nrbf::ArrayObject>(&object)) {
            held += a->elements.capacity();
        }
    }
    return held;
}

} // namespace

sGameData DecodeSave(std::span<const std::uint8_t> bytes) {
    // The game's own saves, nearly every one it reads, need no graph.
    if (std::optional<sGameData> own = ReadOwnSave(bytes)) {
        ValidateSnapshot(*own);
        return std::move(*own);
    }
    // One graph read into again and again, so that past the first save its objects' storage is
    // reused; a graph grown far past a full zoo's is let go rather than kept for the process's life.
    thread_local Graph graph;
    struct Trim {
        ~Trim() {
            if (graph.Size() > KeptObjects || HeldValues(graph) > KeptValues) {
                graph = Graph();
            }
        }
    } trim;
    try {
        nrbf::Reader({}, KnownMemberTypes).ReadInto(bytes, graph);
    } catch (const nrbf::FormatError&) {
        std::throw_with_nested(SaveFormatError("the save file is not a readable MS-NRBF stream"));
    }
    sGameData data = Decoder(graph).Run();
    ValidateSnapshot(data);
    return data;
}

void ValidateSnapshot(const sGameData& data) {
    // The game's species numbers are small: a bit each; the others a stream may hold go to the set.
    std::bitset<64> seenSmall;
    std::set<std::int32_t> seenOthers;
    const auto firstTime = [&](std::int32_t number) {
        if (number < 0 || number >= static_cast<std::int32_t>(seenSmall.size())) {
            return seenOthers.insert(number).second;
        }
        const bool first = !seenSmall.test(static_cast<std::size_t>(number));
        seenSmall.set(static_cast<std::size_t>(number));
        return first;
    };
    const Path root;
    const Path enclosures = root.Member("enclosures");
    for (std::size_t i = 0; i < data.enclosures.size(); ++i) {
        const auto& [kind, enclosure] = data.enclosures[i];
        const Path path = enclosures.Index(i);
        const auto number = static_cast<std::int32_t>(kind);
        // As the .NET dictionary refuses a key added twice.
        if (!firstTime(number)) {
            Fail(path.Member("key"), AnimalKindText(kind) + " has a second entry");
        }
        if (IsAnimalKind(number) && enclosure.animalKind != kind) {
            Fail(path.Member("value").Member("animalKind"),
                 AnimalKindText(enclosure.animalKind) + " in the entry of " + AnimalKindText(kind));
        }
    }
}

std::vector<std::string> ErrorMessages(const std::exception& error) {
    // For a stream the reader could not parse, the first message is the general one from
    // DecodeSave and the next is the reader's own.
    std::vector<std::string> messages;
    CollectMessages(error, messages);
    return messages;
}

} // namespace zoo
