/*
 * Decodes an MS-NRBF byte stream into a Graph in one forward pass. Run reads the header and
 * dispatches the top-level records; class and array records call ReadRecordValue for what they
 * hold, which calls back into them for nested records. An id gets its graph slot when a reference
 * or a record first names it, so references may come before their target. What can only be judged
 * with the whole stream read, such as whether a reference's target exists and is of the right
 * kind, waits in a list until Finish runs at MessageEnd. Any broken rule or limit ends the read
 * through Fail with the offset of the problem.
 */
#include "nrbf/Reader.h"

#include "nrbf/ByteCursor.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nrbf {
namespace {

// What a reference must resolve to, from the place where it stands.
enum class Expect { Any, String, Array };

// Kept for each MemberReference, because its target may come later in the stream. Finish checks
// slot against expect and uses id and offset only for the message.
struct Reference {
    std::int32_t id;
    std::size_t offset;
    std::uint32_t slot;
    Expect expect;
};

// A value read from a record; nulls > 0 for an ObjectNullMultiple run (arrays only).
struct RecordValue {
    // Null with nulls at 0 means one single null, as an ObjectNull record gives; only a positive
    // count makes it a run.
    Value value;
    std::int64_t nulls = 0;
};

// Where the value being read goes. A member takes exactly one value, so null runs are accepted for
// elements only.
enum class Place { Member, Element };

// The class types are included because a string may stand where an interface that it implements,
// such as IComparable, is declared.
bool AllowsString(BinaryType t) {
    return t == BinaryType::String || t == BinaryType::Object || t == BinaryType::SystemClass ||
           t == BinaryType::Class;
}

bool AllowsClass(BinaryType t) {
    return t == BinaryType::Object || t == BinaryType::SystemClass || t == BinaryType::Class;
}

// Class types pass as well as the array types, since an array may be stored where Object,
// System.Array or an interface is declared.
bool AllowsArray(BinaryType t) {
    return t != BinaryType::String && t != BinaryType::Primitive;
}

// The demand a reference carries until Finish. For Object and class types it is Any, so only the
// existence of the target is checked. Primitive members and elements are read raw and make no
// references.
Expect ExpectFor(BinaryType t) {
    switch (t) {
    case BinaryType::String:
        return Expect::String;
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
    case BinaryType::PrimitiveArray:
        return Expect::Array;
    default:
        return Expect::Any;
    }
}

std::string RecordLabel(std::uint8_t code) {
    return "record type " + std::to_string(code) + " (" + std::string(RecordTypeName(code)) + ")";
}

// Reads one stream and is then spent: ids, libraries and known class records belong to that
// stream. The graph must be empty at the start, because filled is indexed by slot and starts empty
// too. The limits, the resolver, the graph and the stream's bytes are borrowed and must outlive
// the reader.
class StreamReader {
public:
    // A stream of 1600 bytes gets denseIds 100: ids 1 to 100 and -1 to -100 may use the vectors,
    // and an id such as 5000 goes to the map.
    StreamReader(std::span<const std::uint8_t> bytes, const ReaderLimits& limits,
                 const MemberTypeResolver& resolver, Graph& objects)
        : in(bytes), limits(limits), resolver(resolver), objects(objects), denseIds(bytes.size() / 16) {
        seenRecords.reserve(MaxSeenRecords);
        // A record takes a dozen bytes or more, a reference five: room for a save's at once.
        filled.reserve(bytes.size() / 16);
        references.reserve(bytes.size() / 32);
    }

    // Returns only by way of MessageEnd and Finish; bytes after that record are not looked at.
    void Run() {
        const std::int32_t rootId = ReadHeader();
        for (;;) {
            if (in.Left() == 0) {
                Fail(in.Offset(), "the stream ends without a MessageEnd record");
            }
            // Taken before the type byte is read, so that messages about a record point at its
            // first byte. The readers called below get it for the same use.
            const std::size_t at = in.Offset();
            const std::uint8_t code = in.U8("record type");
            switch (static_cast<RecordType>(code)) {
            case RecordType::MessageEnd:
                Finish(rootId);
                return;
            case RecordType::BinaryLibrary:
                ReadLibrary(at);
                break;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                // Depth 0 is the top level. The last argument makes ReadClass refuse negative ids,
                // as a value type needs an owner around it.
                ReadClass(code, at, 0, true);
                break;
            case RecordType::BinaryObjectString:
                ReadStringRecord(at);
                break;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                ReadArray(code, at, 0);
                break;
            default:
                // Nulls, references and typed primitives end up here too: they are values, and at
                // the top level there is no member or element to take them.
                FailRecord(code, at, "at the top level");
            }
        }
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& message) const { in.Fail(at, message); }

    // --- ids and slots -------------------------------------------------------------------------

    void CountValues(std::uint64_t n, std::size_t at) {
        // Subtracting keeps the test from overflowing, as values never exceeds the limit. With a
        // limit of 1000 and 990 counted, 10 more pass and 11 fail. Callers count before they make
        // room for the values.
        if (n > limits.maxValues - values) {
            Fail(at, "the stream holds more than " + std::to_string(limits.maxValues) + " values");
        }
        values += static_cast<std::size_t>(n);
    }

    // What the stream has said about one id so far.
    struct IdEntry {
        // definedAt and slot are set independently: an id that was only referenced has a slot but
        // is still Undefined, so its record may follow; a library's id is defined but has no slot.
        static constexpr std::size_t Undefined = std::numeric_limits<std::size_t>::max();
        static constexpr std::uint32_t NoSlot = std::numeric_limits<std::uint32_t>::max();
        std::size_t definedAt = Undefined; // offset of its record
        std::uint32_t slot = NoSlot;
        std::shared_ptr<const ClassInfo> metadata; // of a full class record with this id
    };

    // Writers number ids from 1 up (value types from -1 down), so small ids live in two vectors;
    // any other id, as a hostile stream may use, goes to the map. The vectors grow on demand up
    // to one entry per 16 bytes of stream, so a far-out id cannot make them huge.
    IdEntry& Entry(std::int32_t id) {
        // Widened before negating, because the smallest 32-bit id, -2147483648, has no positive
        // counterpart in 32 bits.
        const auto magnitude = static_cast<std::uint64_t>(id < 0 ? -static_cast<std::int64_t>(id) : id);
        if (magnitude != 0 && magnitude <= denseIds) {
            auto& table = id < 0 ? negativeIds : positiveIds;
            const auto index = static_cast<std::size_t>(magnitude - 1);
            if (index >= table.size()) {
                // Doubles the table, or goes 16 past the index if that is more: with 32 entries,
                // index 40 gives max(64, 56) = 64. The cap at denseIds still covers the index,
                // which is below it. Growing moves the entries, so no reference or pointer to an
                // entry may be held across a later Entry call.
                table.resize(
                    std::min<std::size_t>(denseIds, std::max<std::size_t>(2 * table.size(), index + 16)));
            }
            return table[index];
        }
        return sparseIds[id];
    }

    // Looks up without creating, so asking about an unknown id leaves no trace. A table that has
    // not grown as far as the id gives nullptr, but a returned entry may still be blank, as growth
    // adds entries for ids not yet met.
    const IdEntry* FindEntry(std::int32_t id) const {
        const auto magnitude = static_cast<std::uint64_t>(id < 0 ? -static_cast<std::int64_t>(id) : id);
        if (magnitude != 0 && magnitude <= denseIds) {
            const auto& table = id < 0 ? negativeIds : positiveIds;
            const auto index = static_cast<std::size_t>(magnitude - 1);
            return index < table.size() ? &table[index] : nullptr;
        }
        const auto it = sparseIds.find(id);
        return it == sparseIds.end() ? nullptr : &it->second;
    }

    // True once the id has been treated as an object, by a reference or by its own record.
    bool HasSlot(std::int32_t id) const {
        const IdEntry* entry = FindEntry(id);
        return entry && entry->slot != IdEntry::NoSlot;
    }

    // Called once by each record that carries an id, before its slot is filled. Libraries,
    // strings, arrays and classes share one id space, so a clash between any two of them is found
    // here. References do not call it, which is what lets them come first.
    void Define(std::int32_t id, std::size_t at) {
        if (id == 0) {
            Fail(at, "id 0 is not a valid id");
        }
        IdEntry& entry = Entry(id);
        if (entry.definedAt != IdEntry::Undefined) {
            Fail(at, "id " + std::to_string(id) + " is used a second time (first at offset " +
                         std::to_string(entry.definedAt) + ")");
        }
        entry.definedAt = at;
    }

    // Gives the same slot whichever comes first: if a reference to id 9 is met and takes slot 4,
    // the record with id 9 is later read into slot 4.
    std::uint32_t SlotFor(std::int32_t id) {
        IdEntry& entry = Entry(id);
        if (entry.slot == IdEntry::NoSlot) {
            // NewSlot may not invalidate entry: it only grows the graph.
            entry.slot = NewSlot();
        }
        return entry.slot;
    }

    // Objects are read straight into the graph, each in the slot its id was given when first named,
    // as this kind, keeping the storage of what a recycled graph left there. The deque holding the
    // slots keeps the reference valid while nested records add theirs.
    template <class Kind> Kind& Reuse(std::uint32_t slot) {
        Object& object = objects.Get(ObjectId{slot});
        // An object of the right kind is kept with its old contents, so the caller must set every
        // field of it. One of another kind is replaced by an empty one.
        if (!std::holds_alternative<Kind>(object)) {
            object.emplace<Kind>();
        }
        return std::get<Kind>(object);
    }

    // Keeps filled and the graph the same length, so that a slot number is valid in both. Creating
    // slots in any other way would break that.
    std::uint32_t NewSlot() {
        filled.push_back(false);
        return objects.AddReused().index;
    }

    Value ReferenceTo(std::int32_t id, std::size_t at, Expect expect) {
        if (id == 0) {
            Fail(at, "reference to id 0, which is not a valid id");
        }
        if (id < 0) {
            Fail(at, "reference to id " + std::to_string(id) +
                         ": value types (negative ids) are never referenced");
        }
        // Catches a reference that follows the library record; the opposite order is caught by
        // ReadLibrary through HasSlot.
        if (libraries.contains(id)) {
            Fail(at, "reference to id " + std::to_string(id) + ", which is a library, not an object");
        }
        const std::uint32_t slot = SlotFor(id);
        // The slot may still be empty at this point, or never be filled; Finish decides that.
        references.push_back(Reference{id, at, slot, expect});
        return Value(ObjectId{slot});
    }

    const std::string& LibraryName(std::int32_t id, std::size_t at) const {
        const auto it = libraries.find(id);
        if (it == libraries.end()) {
            Fail(at, "library id " + std::to_string(id) + " names no earlier BinaryLibrary record");
        }
        return it->second;
    }

    // --- records -------------------------------------------------------------------------------

    [[noreturn]] void FailRecord(std::uint8_t code, std::size_t at, const std::string& where) const {
        // Codes above 17 other than 21 and 22 are undefined, so 18 is reported as such, while a
        // code up to 17 is a known record in the wrong place. The cases need no break because Fail
        // does not return.
        switch (code) {
        case 0:
            Fail(at, "a second SerializationHeader " + where);
        case 21:
        case 22:
            Fail(at, RecordLabel(code) + " is a remoting record; such streams are not supported");
        default:
            if (code > 17) {
                Fail(at, "undefined record type " + std::to_string(code) + " " + where);
            }
            Fail(at, RecordLabel(code) + " cannot stand " + where);
        }
    }

    // The header takes 17 bytes: the type at offset 0, the root id at 1, the header id at 5 and
    // the version at 9 and 13. The fixed offsets in the messages below come from this layout.
    std::int32_t ReadHeader() {
        if (in.Empty()) {
            Fail(0, "the stream is empty");
        }
        const std::uint8_t code = in.U8("record type");
        if (code != 0) {
            Fail(0, "not an MS-NRBF stream: it starts with record type " + std::to_string(code) +
                        ", not a SerializationHeader (0)");
        }
        const std::int32_t root = in.I32("serialization header");
        in.I32("serialization header"); // the header id: remoting headers, which we never read
        const std::int32_t major = in.I32("serialization header");
        const std::int32_t minor = in.I32("serialization header");
        if (major != 1 || minor != 0) {
            Fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                        " is not supported (only 1.0)");
        }
        if (root <= 0) {
            Fail(1, "the header names root id " + std::to_string(root) + ", which cannot be an object");
        }
        // Only the sign of the root id is checked here; whether an object has that id is known
        // when Finish looks it up.
        return root;
    }

    void ReadLibrary(std::size_t at) {
        const std::int32_t id = in.I32("library id");
        if (id <= 0) {
            Fail(at, "library id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        // Define finds ids that another record has taken, but not one that was merely referenced.
        // Such an id already has an object slot that no record could fill any more.
        if (HasSlot(id)) {
            Fail(at, "library id " + std::to_string(id) + " was referenced as an object before");
        }
        // Always inserts, since Define has refused a repeated id.
        libraries.emplace(id, in.String("library name"));
    }

    // Returns the slot, which the caller wraps in a Value when the string is nested; at the top
    // level it is ignored, and the string is reached through references.
    std::uint32_t ReadStringRecord(std::size_t at) {
        const std::int32_t id = in.I32("string id");
        if (id <= 0) {
            Fail(at, "string id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        const std::uint32_t slot = SlotFor(id);
        Reuse<StringObject>(slot).value = in.String("string value");
        filled[slot] = true;
        return slot;
    }

    // Reads what follows a binary type, which depends on the type: one byte for a primitive or
    // primitive array, a name for a system class, a name and a library id for another class. The
    // remaining four types have nothing further and move the cursor by no bytes.
    TypeInfo ReadAdditionalInfo(BinaryType type, Label what) {
        const std::size_t at = in.Offset();
        switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: {
            const std::uint8_t code = in.U8(what);
            if (!IsValuePrimitiveCode(code)) {
                Fail(at, "primitive type " + std::to_string(code) + " is not valid for the " + what.Text());
            }
            return type == BinaryType::Primitive ? TypeInfo::Primitive(static_cast<PrimitiveType>(code))
                                                 : TypeInfo::PrimitiveArray(static_cast<PrimitiveType>(code));
        }
        case BinaryType::SystemClass: {
            std::string name = in.String(what);
            if (name.empty()) {
                Fail(at, "empty class name for the " + what.Text());
            }
            return TypeInfo::SystemClass(std::move(name));
        }
        case BinaryType::Class: {
            std::string name = in.String(what);
            if (name.empty()) {
                Fail(at, "empty class name for the " + what.Text());
            }
            // A second offset, so that an unknown library id is reported at its own position and
            // not at the start of the class name.
            const std::size_t libAt = in.Offset();
            const std::int32_t library = in.I32(what);
            return TypeInfo::Class(std::move(name), LibraryName(library, libAt));
        }
        case BinaryType::String:
            return TypeInfo::String();
        case BinaryType::Object:
            return TypeInfo::Object();
        case BinaryType::ObjectArray:
            return TypeInfo::ObjectArray();
        case BinaryType::StringArray:
            return TypeInfo::StringArray();
        }
        // Not reached for a type that came through ReadBinaryType, as the switch covers all eight;
        // it closes the function for the compiler.
        Fail(at, "undefined binary type");
    }

    BinaryType ReadBinaryType(Label what) {
        const std::size_t at = in.Offset();
        const std::uint8_t code = in.U8(what);
        // Checked before the cast, so that the switches on BinaryType meet only values they have a
        // case for.
        if (code > 7) {
            Fail(at, "undefined binary type " + std::to_string(code) + " for the " + what.Text());
        }
        return static_cast<BinaryType>(code);
    }

    // A class record that repeats an earlier one byte for byte (the formatter writes one in full
    // for every object whose shape differs from the first of its name, such as each empty set)
    // shares that one's description: the same bytes, read after the same libraries, say the same.
    std::shared_ptr<const ClassInfo> ReadClassInfo(std::uint8_t code, std::size_t at) {
        for (const auto& seen : seenRecords) {
            // The code must match too, because the same bytes are laid out differently under
            // another record type. On a match the cursor has to stand at the first member value,
            // which ReadClass reads next.
            if (seen.code == code && in.SkipIfNext(seen.bytes)) {
                return seen.info;
            }
        }
        // The object id has already been read by ReadClass and differs from object to object, so
        // it must stay out of the bytes being compared.
        const std::size_t start = in.Offset();
        auto info = ReadNewClassInfo(code, at);
        if (seenRecords.size() < MaxSeenRecords) {
            // The bytes are a view into the stream, not a copy.
            seenRecords.push_back({code, in.Since(start), info});
        }
        return info;
    }

    std::shared_ptr<const ClassInfo> ReadNewClassInfo(std::uint8_t code, std::size_t at) {
        auto info = std::make_shared<ClassInfo>();
        info->name = in.String("class name");
        if (info->name.empty()) {
            Fail(at, "a class record with an empty class name");
        }
        // Tested before the resize below, so a false count cannot claim memory: 50 members need at
        // least 100 bytes, and with 90 left the record fails. The doubling is done in 64 bits and
        // cannot overflow.
        const std::int32_t count = in.I32("member count");
        // Each member takes at least a one-byte name and a one-byte binary type.
        if (count < 0 || 2 * static_cast<std::uint64_t>(count) > in.Left()) {
            Fail(at, "class " + info->name + " announces " + std::to_string(count) + " members, " +
                         std::to_string(in.Left()) + " bytes left");
        }
        info->members.resize(static_cast<std::size_t>(count));
        // Classes have a handful of members: a linear look-back beats hashing each name, but a
        // hostile stream may announce thousands, which must not cost quadratic time.
        constexpr std::size_t LinearMembers = 16;
        // The views point into the names stored in info->members, so that vector must not be
        // resized again while the set is in use.
        std::unordered_set<std::string_view> names;
        if (info->members.size() > LinearMembers) {
            names.reserve(info->members.size());
        }
        for (auto member = info->members.begin(); member != info->members.end(); ++member) {
            const std::size_t nameAt = in.Offset();
            member->name = in.String("member name");
            const auto same = [&](const MemberInfo& earlier) { return earlier.name == member->name; };
            // The set path fails to insert a repeated name. The linear path searches only the
            // members before this one, and its end, member itself, means nothing was found.
            const bool twice = info->members.size() > LinearMembers
                                   ? !names.insert(member->name).second
                                   : std::find_if(info->members.begin(), member, same) != member;
            if (twice) {
                Fail(nameAt, "class " + info->name + " lists member " + member->name + " twice");
            }
        }
        const bool typed = code == static_cast<std::uint8_t>(RecordType::SystemClassWithMembersAndTypes) ||
                           code == static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes);
        if (typed) {
            // The binary types all come before the first additional info.
            for (auto& member : info->members) {
                // Parked in the member's own type until the second loop reads it back and replaces
                // the whole TypeInfo.
                member.type.binaryType = ReadBinaryType(Label("binary type of member", member.name));
            }
            for (auto& member : info->members) {
                member.type =
                    ReadAdditionalInfo(member.type.binaryType, Label("type of member", member.name));
            }
        }
        if (code == static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes) ||
            code == static_cast<std::uint8_t>(RecordType::ClassWithMembers)) {
            // The library id is the last part of the record, after any member types, so it cannot
            // be read sooner. System classes have none and keep an empty libraryName.
            const std::size_t libAt = in.Offset();
            info->libraryName = LibraryName(in.I32("library id"), libAt);
        }
        // Comes last because the resolver is handed info and may need the library name as well as
        // the class and member names.
        if (!typed) {
            ResolveMemberTypes(code, at, *info);
        }
        return info;
    }

    // A record without member types is laid out by the types of the class itself, which only a
    // reader that knows the class can tell.
    void ResolveMemberTypes(std::uint8_t code, std::size_t at, ClassInfo& info) const {
        // Without members there is nothing to lay out, so such a record is accepted even when no
        // resolver is set.
        if (info.members.empty()) {
            return;
        }
        std::optional<std::vector<TypeInfo>> types;
        if (resolver) {
            types = resolver(info);
        }
        // A missing resolver and one that does not know the class end the same way. Going on is
        // impossible: without the types it is unknown where each value ends.
        if (!types) {
            Fail(at, RecordLabel(code) +
                         " gives no member types, and this reader does not know every member of class " +
                         info.name);
        }
        // The resolver's answer is at odds with the member list it was given, which is no fault of
        // the stream, hence the internal error.
        if (types->size() != info.members.size()) {
            Fail(at, "internal error: " + std::to_string(types->size()) + " member types for the " +
                         std::to_string(info.members.size()) + " members of class " + info.name);
        }
        for (std::size_t i = 0; i < types->size(); ++i) {
            info.members[i].type = std::move((*types)[i]);
        }
    }

    // Reads the description, claims the id and slot, then reads the values, in that order. A
    // positive id is an object that can be referenced, a negative one a value type inside its
    // owner, and 0 is refused by Define. Returns the slot for the caller to wrap in a Value.
    std::uint32_t ReadClass(std::uint8_t code, std::size_t at, int depth, bool topLevel) {
        const std::int32_t id = in.I32("object id");
        std::shared_ptr<const ClassInfo> info;
        if (code == static_cast<std::uint8_t>(RecordType::ClassWithId)) {
            const std::int32_t metadataId = in.I32("metadata id");
            const IdEntry* entry = FindEntry(metadataId);
            if (!entry || !entry->metadata) {
                Fail(at, "ClassWithId refers to metadata id " + std::to_string(metadataId) +
                             ", which no earlier class record defines");
            }
            // Copied out now, because Define below calls Entry, which may grow the table and leave
            // the entry pointer dangling.
            info = entry->metadata;
        } else {
            info = ReadClassInfo(code, at);
        }
        if (id < 0 && topLevel) {
            Fail(at, "an object with negative id " + std::to_string(id) +
                         " at the top level: value types are written inside their owner");
        }
        Define(id, at);
        // A positive id may already have a slot from an earlier reference. A value type takes a
        // fresh one that is not noted under its id, since nothing may refer to it.
        const std::uint32_t slot = id > 0 ? SlotFor(id) : NewSlot();
        if (code != static_cast<std::uint8_t>(RecordType::ClassWithId)) {
            // Set before the values are read, so that a nested object of the same class, such as
            // the next node of a linked list, can name this id in a ClassWithId record. An object
            // that was itself read from ClassWithId stores no metadata, so its id cannot serve as
            // a metadata id.
            Entry(id).metadata = info; // id is fresh: Define checked it
        }
        ClassObject& object = Reuse<ClassObject>(slot);
        object.info = std::move(info);
        object.valueType = id < 0;
        ReadMemberValues(*object.info, at, depth, object.values);
        // Set only after the values are in. A member that refers back to this object is no
        // problem, as Finish looks at the flag after the whole stream.
        filled[slot] = true;
        return slot;
    }

    void ReadMemberValues(const ClassInfo& info, std::size_t at, int depth, std::vector<Value>& result) {
        // Every value takes at least one byte, whether raw or a record.
        if (info.members.size() > in.Left()) {
            Fail(at, "class " + info.name + " has " + std::to_string(info.members.size()) + " members, " +
                         std::to_string(in.Left()) + " bytes left");
        }
        // ClassWithId repeats a long member list in a few bytes, so the members are counted
        // against the limit for every object and not once per class.
        CountValues(info.members.size(), at);
        result.clear();
        result.reserve(info.members.size());
        for (const auto& member : info.members) {
            // A primitive member is stored as bare bytes with no record type in front; every other
            // member is a record of its own.
            if (member.type.binaryType == BinaryType::Primitive) {
                result.emplace_back(
                    in.Primitive(member.type.primitiveType, Label("value of member", member.name)));
            } else {
                // Taking just the value loses nothing, because null runs are refused for members.
                result.push_back(ReadRecordValue(Place::Member, member.type, depth + 1).value);
            }
        }
    }

    // Reads the one record that supplies a member or an element, and checks inline strings,
    // classes and arrays against the declared type at once. Loops only to pass over library
    // records, which may stand before the value.
    RecordValue ReadRecordValue(Place place, const TypeInfo& declared, int depth) {
        // Bounds the recursion, and so the stack, on deeply nested input. The values of a
        // top-level object are at depth 1; with maxDepth 3, a value at depth 3 is read and one at
        // depth 4 fails.
        if (depth > limits.maxDepth) {
            Fail(in.Offset(), "records nested more than " + std::to_string(limits.maxDepth) + " deep");
        }
        const char* where = place == Place::Member ? "as a member value" : "as an array element";
        for (;;) {
            const std::size_t at = in.Offset();
            const std::uint8_t code = in.U8("record type");
            // Does not return, as Fail does not, so the code after a call to it runs only for
            // types that allow the record.
            const auto misplaced = [&] {
                Fail(at, RecordLabel(code) + " cannot stand where a " + declared.Describe() + " is expected");
            };
            switch (static_cast<RecordType>(code)) {
            case RecordType::BinaryLibrary:
                ReadLibrary(at);
                // Continues the for loop, not the switch: a library is no value, so the next
                // record is tried.
                continue;
            case RecordType::ObjectNull:
                return {};
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                if (place != Place::Element) {
                    FailRecord(code, at, where);
                }
                const std::int64_t count =
                    code == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)
                        ? in.U8("null count")
                        : in.I32("null count");
                // A count of 0 must not get through: ReadRecordElements would take it for a single
                // null element.
                if (count <= 0) {
                    Fail(at, "a null run of " + std::to_string(count) + " elements");
                }
                return RecordValue{Value(), count};
            }
            case RecordType::MemberReference:
                // Whether the target suits the declared type is left to Finish, because its record
                // may not have been read yet.
                return {ReferenceTo(in.I32("reference id"), at, ExpectFor(declared.binaryType))};
            case RecordType::BinaryObjectString:
                if (!AllowsString(declared.binaryType)) {
                    misplaced();
                }
                return {Value(ObjectId{ReadStringRecord(at)})};
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                if (!AllowsClass(declared.binaryType)) {
                    misplaced();
                }
                return {Value(ObjectId{ReadClass(code, at, depth, false)})};
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                if (!AllowsArray(declared.binaryType)) {
                    misplaced();
                }
                return {Value(ObjectId{ReadArray(code, at, depth)})};
            case RecordType::MemberPrimitiveTyped: {
                // A typed primitive is a boxed value, which fits a declared Object. Where a
                // Primitive is declared, the bytes stand raw and this function is not called.
                if (declared.binaryType != BinaryType::Object) {
                    misplaced();
                }
                const std::size_t typeAt = in.Offset();
                const std::uint8_t type = in.U8("primitive type");
                if (!IsValuePrimitiveCode(type)) {
                    Fail(typeAt,
                         "primitive type " + std::to_string(type) + " is not valid in MemberPrimitiveTyped");
                }
                return {Value(in.Primitive(static_cast<PrimitiveType>(type), "primitive value"))};
            }
            default:
                FailRecord(code, at, where);
            }
        }
    }

    // Returns 64 bits so that callers can add to or multiply a length near 2147483647 without
    // overflow.
    std::int64_t ReadLength(std::size_t at) {
        const std::int32_t length = in.I32("array length");
        if (length < 0) {
            Fail(at, "negative array length " + std::to_string(length));
        }
        return length;
    }

    // The id is claimed and its slot fixed before the elements are read, so an element may refer
    // back to the array that holds it.
    std::uint32_t ReadArray(std::uint8_t code, std::size_t at, int depth) {
        const std::int32_t id = in.I32("array id");
        if (id <= 0) {
            Fail(at, "array id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        const std::uint32_t slot = SlotFor(id);
        ArrayObject& array = Reuse<ArrayObject>(slot);
        // A recycled slot may still hold another array's type and bound, and the ArraySingle
        // records below do not set them. The element type is set in every case.
        array.arrayType = BinaryArrayType::Single;
        array.lowerBound = 0;
        std::int64_t length = 0;
        switch (static_cast<RecordType>(code)) {
        case RecordType::ArraySinglePrimitive: {
            length = ReadLength(at);
            const std::size_t typeAt = in.Offset();
            const std::uint8_t type = in.U8("array element type");
            if (!IsValuePrimitiveCode(type)) {
                Fail(typeAt, "primitive type " + std::to_string(type) + " is not valid for array elements");
            }
            array.elementType = TypeInfo::Primitive(static_cast<PrimitiveType>(type));
            break;
        }
        case RecordType::ArraySingleObject:
            length = ReadLength(at);
            array.elementType = TypeInfo::Object();
            break;
        case RecordType::ArraySingleString:
            length = ReadLength(at);
            array.elementType = TypeInfo::String();
            break;
        default:
            // Only BinaryArray gets here, as the callers pass no other codes than the four array
            // records.
            length = ReadBinaryArrayHeader(at, array);
            break;
        }
        // Primitive elements are packed without record types; all others are records, which may be
        // nested, so only that path needs the depth.
        if (array.elementType.binaryType == BinaryType::Primitive) {
            ReadPrimitiveElements(array.elementType.primitiveType, length, at, array.elements);
        } else {
            ReadRecordElements(array.elementType, length, depth, array.elements);
        }
        filled[slot] = true;
        return slot;
    }

    std::int64_t ReadBinaryArrayHeader(std::size_t at, ArrayObject& array) {
        const std::uint8_t type = in.U8("array type");
        if (type > 5) {
            Fail(at, "undefined binary array type " + std::to_string(type));
        }
        array.arrayType = static_cast<BinaryArrayType>(type);
        // Refused before the rank is read, because a rectangular array has one length per
        // dimension and ReadLength below reads just one.
        if (array.arrayType == BinaryArrayType::Rectangular ||
            array.arrayType == BinaryArrayType::RectangularOffset) {
            Fail(at, "rectangular arrays (array type " + std::to_string(type) + ") are not supported");
        }
        const std::int32_t rank = in.I32("array rank");
        if (rank != 1) {
            Fail(at, "array rank " + std::to_string(rank) + ": single and jagged arrays have rank 1");
        }
        const std::int64_t length = ReadLength(at);
        if (array.arrayType == BinaryArrayType::SingleOffset ||
            array.arrayType == BinaryArrayType::JaggedOffset) {
            array.lowerBound = in.I32("array lower bound");
            // Tests the last index in 64 bits, length being 64-bit: a lower bound of 2147483600
            // with length 100 would end at 2147483699, past 2147483647, and fails.
            if (array.lowerBound + length - 1 > std::numeric_limits<std::int32_t>::max()) {
                Fail(at, "array bounds beyond the 32-bit range");
            }
        }
        const BinaryType elementType = ReadBinaryType("array element type");
        array.elementType = ReadAdditionalInfo(elementType, "array element type");
        return length;
    }

    void ReadPrimitiveElements(PrimitiveType type, std::int64_t length, std::size_t at,
                               std::vector<Value>& elements) {
        // A size of 0 marks a type without a fixed width, which is counted as one byte per element
        // at least. 1000 Int32 elements need 4000 bytes. The test comes before the reserve, so the
        // memory asked for stays in proportion to the bytes really present.
        const int size = PrimitiveWireSize(type);
        const std::uint64_t needed =
            static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(size ? size : 1);
        if (needed > in.Left()) {
            Fail(at, "an array of " + std::to_string(length) + " " + std::string(PrimitiveTypeName(type)) +
                         " needs at least " + std::to_string(needed) + " bytes, " +
                         std::to_string(in.Left()) + " left");
        }
        CountValues(static_cast<std::uint64_t>(length), at);
        elements.clear();
        elements.reserve(static_cast<std::size_t>(length));
        for (std::int64_t i = 0; i < length; ++i) {
            elements.emplace_back(in.Primitive(type, "array element"));
        }
    }

    void ReadRecordElements(const TypeInfo& declared, std::int64_t length, int depth,
                            std::vector<Value>& elements) {
        // Clearing keeps the storage of a recycled array. The reserve takes the smaller of length
        // and bytes left: a claimed length of two billion with 100 bytes to go reserves 100.
        elements.clear();
        // No reservation ahead of the data: a null run may stand for many elements.
        elements.reserve(
            static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(in.Left()))));
        // Counts the elements of this array and hides the member vector of the same name inside
        // this function.
        std::int64_t filled = 0;
        while (filled < length) {
            const std::size_t at = in.Offset();
            RecordValue element = ReadRecordValue(Place::Element, declared, depth + 1);
            if (element.nulls > 0) {
                // Compared with what is left, not with the length: in an array of 10 with 7
                // elements read, a run of 3 completes it and a run of 4 fails.
                if (element.nulls > length - filled) {
                    Fail(at, "a null run of " + std::to_string(element.nulls) + " overruns the array: " +
                                 std::to_string(length - filled) + " elements left");
                }
                // Must precede the resize: a run takes only a few bytes however many elements it
                // stands for, so the value limit is what bounds its memory.
                CountValues(static_cast<std::uint64_t>(element.nulls), at);
                elements.resize(elements.size() + static_cast<std::size_t>(element.nulls));
                filled += element.nulls;
            } else {
                CountValues(1, at);
                elements.push_back(std::move(element.value));
                ++filled;
            }
        }
    }

    // --- the end -------------------------------------------------------------------------------

    void Finish(std::int32_t rootId) {
        for (const auto& ref : references) {
            // A slot that is still unfilled was created by a reference whose record never came.
            if (!filled[ref.slot]) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + ", which no record defines");
            }
            const Object& target = objects.Get(ObjectId{ref.slot});
            if (ref.expect == Expect::String && !std::holds_alternative<StringObject>(target)) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + " where a string is expected");
            }
            if (ref.expect == Expect::Array && !std::holds_alternative<ArrayObject>(target)) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + " where an array is expected");
            }
        }
        const IdEntry* root = FindEntry(rootId);
        // The root can fail in three ways: an id that was never met, one that belongs to a library
        // and so has no slot, or a slot that was not filled.
        if (!root || root->slot == IdEntry::NoSlot || !filled[root->slot]) {
            Fail(1, "the header names root id " + std::to_string(rootId) + ", which no record defines");
        }
        // By now every referenced slot is known to be filled, and a record fills its own slot or
        // fails, so a gap would be an error in the reader's own bookkeeping.
        if (std::find(filled.begin(), filled.end(), false) != filled.end()) {
            Fail(in.Offset(), "internal error: an object slot was never filled");
        }
        objects.SetRoot(ObjectId{root->slot});
    }

    // Every slot is either filled by its record or named by a reference that Finish checks.
    ByteCursor in;
    const ReaderLimits& limits;
    const MemberTypeResolver& resolver;
    // Running total of members and elements, nulls included, checked by CountValues against
    // limits.maxValues.
    std::size_t values = 0;
    Graph& objects;
    std::vector<bool> filled;         // by slot: its record has been read
    std::size_t denseIds;             // ids up to this magnitude are kept in the vectors
    std::vector<IdEntry> positiveIds; // id 1 first
    std::vector<IdEntry> negativeIds; // id -1 first
    std::unordered_map<std::int32_t, IdEntry> sparseIds;
    // By id; holds only libraries already read, so a class must come after the library it names.
    std::unordered_map<std::int32_t, std::string> libraries;
    // In stream order, one for each reference read, even when several name the same id.
    std::vector<Reference> references;
    // The first class records in full, so few that a linear look-up stays cheap on any stream.
    struct SeenRecord {
        std::uint8_t code;
        std::span<const std::uint8_t> bytes; // from the class name to the record's values
        std::shared_ptr<const ClassInfo> info;
    };
    static constexpr std::size_t MaxSeenRecords = 16;
    std::vector<SeenRecord> seenRecords;
};

} // namespace

// A failed read leaves nothing behind, as the local graph is destroyed when the exception passes
// through.
Graph Reader::Read(std::span<const std::uint8_t> bytes) const {
    Graph graph;
    StreamReader(bytes, limits, resolver, graph).Run();
    return graph;
}

// Recycle must come first, so that slots are handed out from 0 in step with the new reader's
// filled list. Handles taken from the graph before the call no longer name their old objects. If
// the read fails, the graph is left with the slots made so far, some perhaps with old contents,
// and its root not set; another ReadInto starts afresh.
void Reader::ReadInto(std::span<const std::uint8_t> bytes, Graph& graph) const {
    graph.Recycle();
    StreamReader(bytes, limits, resolver, graph).Run();
}

} // namespace nrbf
