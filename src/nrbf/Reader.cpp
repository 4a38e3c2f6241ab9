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

struct Reference {
    std::int32_t id;
    std::size_t offset;
    std::uint32_t slot;
    Expect expect;
};

// A value read from a record; nulls > 0 for an ObjectNullMultiple run (arrays only).
struct RecordValue {
    Value value;
    std::int64_t nulls = 0;
};

enum class Place { Member, Element };

bool AllowsString(BinaryType t) {
    return t == BinaryType::String || t == BinaryType::Object || t == BinaryType::SystemClass ||
           t == BinaryType::Class;
}

bool AllowsClass(BinaryType t) {
    return t == BinaryType::Object || t == BinaryType::SystemClass || t == BinaryType::Class;
}

bool AllowsArray(BinaryType t) {
    return t != BinaryType::String && t != BinaryType::Primitive;
}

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

class StreamReader {
public:
    StreamReader(std::span<const std::uint8_t> bytes, const ReaderLimits& limits)
        : in(bytes), limits(limits) {}

    Graph Run() {
        const std::int32_t rootId = ReadHeader();
        for (;;) {
            if (in.Left() == 0) {
                Fail(in.Offset(), "the stream ends without a MessageEnd record");
            }
            const std::size_t at = in.Offset();
            const std::uint8_t code = in.U8("record type");
            switch (static_cast<RecordType>(code)) {
            case RecordType::MessageEnd:
                return Finish(rootId);
            case RecordType::BinaryLibrary:
                ReadLibrary(at);
                break;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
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
                FailRecord(code, at, "at the top level");
            }
        }
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& message) const { in.Fail(at, message); }

    // --- ids and slots -------------------------------------------------------------------------

    void CountValues(std::uint64_t n, std::size_t at) {
        if (n > limits.maxValues - values) {
            Fail(at, "the stream holds more than " + std::to_string(limits.maxValues) + " values");
        }
        values += static_cast<std::size_t>(n);
    }

    void Define(std::int32_t id, std::size_t at) {
        if (id == 0) {
            Fail(at, "id 0 is not a valid id");
        }
        const auto [it, fresh] = defined.emplace(id, at);
        if (!fresh) {
            Fail(at, "id " + std::to_string(id) + " is used a second time (first at offset " +
                         std::to_string(it->second) + ")");
        }
    }

    std::uint32_t SlotFor(std::int32_t id) {
        const auto it = slotOfId.find(id);
        if (it != slotOfId.end()) {
            return it->second;
        }
        const std::uint32_t slot = NewSlot();
        slotOfId.emplace(id, slot);
        return slot;
    }

    std::uint32_t NewSlot() {
        slots.emplace_back();
        return static_cast<std::uint32_t>(slots.size() - 1);
    }

    Value ReferenceTo(std::int32_t id, std::size_t at, Expect expect) {
        if (id == 0) {
            Fail(at, "reference to id 0, which is not a valid id");
        }
        if (id < 0) {
            Fail(at, "reference to id " + std::to_string(id) +
                         ": value types (negative ids) are never referenced");
        }
        if (libraries.contains(id)) {
            Fail(at, "reference to id " + std::to_string(id) + ", which is a library, not an object");
        }
        const std::uint32_t slot = SlotFor(id);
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
        switch (code) {
        case 0:
            Fail(at, "a second SerializationHeader " + where);
        case 2:
        case 3:
            Fail(at, RecordLabel(code) + " has no member types; such streams are not supported");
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
        return root;
    }

    void ReadLibrary(std::size_t at) {
        const std::int32_t id = in.I32("library id");
        if (id <= 0) {
            Fail(at, "library id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        if (slotOfId.contains(id)) {
            Fail(at, "library id " + std::to_string(id) + " was referenced as an object before");
        }
        libraries.emplace(id, in.String("library name"));
    }

    std::uint32_t ReadStringRecord(std::size_t at) {
        const std::int32_t id = in.I32("string id");
        if (id <= 0) {
            Fail(at, "string id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        const std::uint32_t slot = SlotFor(id);
        slots[slot] = StringObject{in.String("string value")};
        return slot;
    }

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
        Fail(at, "undefined binary type");
    }

    BinaryType ReadBinaryType(Label what) {
        const std::size_t at = in.Offset();
        const std::uint8_t code = in.U8(what);
        if (code > 7) {
            Fail(at, "undefined binary type " + std::to_string(code) + " for the " + what.Text());
        }
        return static_cast<BinaryType>(code);
    }

    std::shared_ptr<const ClassInfo> ReadClassInfo(std::uint8_t code, std::size_t at) {
        auto info = std::make_shared<ClassInfo>();
        info->name = in.String("class name");
        if (info->name.empty()) {
            Fail(at, "a class record with an empty class name");
        }
        const std::int32_t count = in.I32("member count");
        // Each member takes at least a one-byte name and a one-byte binary type.
        if (count < 0 || 2 * static_cast<std::uint64_t>(count) > in.Left()) {
            Fail(at, "class " + info->name + " announces " + std::to_string(count) + " members, " +
                         std::to_string(in.Left()) + " bytes left");
        }
        info->members.resize(static_cast<std::size_t>(count));
        std::unordered_set<std::string> names;
        for (auto& member : info->members) {
            const std::size_t nameAt = in.Offset();
            member.name = in.String("member name");
            if (!names.insert(member.name).second) {
                Fail(nameAt, "class " + info->name + " lists member " + member.name + " twice");
            }
        }
        std::vector<BinaryType> types;
        types.reserve(info->members.size());
        for (const auto& member : info->members) {
            types.push_back(ReadBinaryType(Label("binary type of member", member.name)));
        }
        for (std::size_t i = 0; i < info->members.size(); ++i) {
            info->members[i].type =
                ReadAdditionalInfo(types[i], Label("type of member", info->members[i].name));
        }
        if (code == static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes)) {
            const std::size_t libAt = in.Offset();
            info->libraryName = LibraryName(in.I32("library id"), libAt);
        }
        return info;
    }

    std::uint32_t ReadClass(std::uint8_t code, std::size_t at, int depth, bool topLevel) {
        const std::int32_t id = in.I32("object id");
        std::shared_ptr<const ClassInfo> info;
        if (code == static_cast<std::uint8_t>(RecordType::ClassWithId)) {
            const std::int32_t metadataId = in.I32("metadata id");
            const auto it = metadata.find(metadataId);
            if (it == metadata.end()) {
                Fail(at, "ClassWithId refers to metadata id " + std::to_string(metadataId) +
                             ", which no earlier class record defines");
            }
            info = it->second;
        } else {
            info = ReadClassInfo(code, at);
        }
        if (id < 0 && topLevel) {
            Fail(at, "an object with negative id " + std::to_string(id) +
                         " at the top level: value types are written inside their owner");
        }
        Define(id, at);
        const std::uint32_t slot = id > 0 ? SlotFor(id) : NewSlot();
        if (code != static_cast<std::uint8_t>(RecordType::ClassWithId)) {
            metadata.emplace(id, info);
        }
        ClassObject object;
        object.info = info;
        object.valueType = id < 0;
        object.values = ReadMemberValues(*info, at, depth);
        slots[slot] = std::move(object);
        return slot;
    }

    std::vector<Value> ReadMemberValues(const ClassInfo& info, std::size_t at, int depth) {
        // Every value takes at least one byte, whether raw or a record.
        if (info.members.size() > in.Left()) {
            Fail(at, "class " + info.name + " has " + std::to_string(info.members.size()) + " members, " +
                         std::to_string(in.Left()) + " bytes left");
        }
        CountValues(info.members.size(), at);
        std::vector<Value> result;
        result.reserve(info.members.size());
        for (const auto& member : info.members) {
            if (member.type.binaryType == BinaryType::Primitive) {
                result.emplace_back(
                    in.Primitive(member.type.primitiveType, Label("value of member", member.name)));
            } else {
                result.push_back(ReadRecordValue(Place::Member, member.type, depth + 1).value);
            }
        }
        return result;
    }

    RecordValue ReadRecordValue(Place place, const TypeInfo& declared, int depth) {
        if (depth > limits.maxDepth) {
            Fail(in.Offset(), "records nested more than " + std::to_string(limits.maxDepth) + " deep");
        }
        const char* where = place == Place::Member ? "as a member value" : "as an array element";
        for (;;) {
            const std::size_t at = in.Offset();
            const std::uint8_t code = in.U8("record type");
            const auto misplaced = [&] {
                Fail(at, RecordLabel(code) + " cannot stand where a " + declared.Describe() + " is expected");
            };
            switch (static_cast<RecordType>(code)) {
            case RecordType::BinaryLibrary:
                ReadLibrary(at);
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
                if (count <= 0) {
                    Fail(at, "a null run of " + std::to_string(count) + " elements");
                }
                return RecordValue{Value(), count};
            }
            case RecordType::MemberReference:
                return {ReferenceTo(in.I32("reference id"), at, ExpectFor(declared.binaryType))};
            case RecordType::BinaryObjectString:
                if (!AllowsString(declared.binaryType)) {
                    misplaced();
                }
                return {Value(ObjectId{ReadStringRecord(at)})};
            case RecordType::ClassWithId:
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

    std::int64_t ReadLength(std::size_t at) {
        const std::int32_t length = in.I32("array length");
        if (length < 0) {
            Fail(at, "negative array length " + std::to_string(length));
        }
        return length;
    }

    std::uint32_t ReadArray(std::uint8_t code, std::size_t at, int depth) {
        const std::int32_t id = in.I32("array id");
        if (id <= 0) {
            Fail(at, "array id " + std::to_string(id) + " is not positive");
        }
        Define(id, at);
        const std::uint32_t slot = SlotFor(id);
        ArrayObject array;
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
            length = ReadBinaryArrayHeader(at, array);
            break;
        }
        if (array.elementType.binaryType == BinaryType::Primitive) {
            array.elements = ReadPrimitiveElements(array.elementType.primitiveType, length, at);
        } else {
            array.elements = ReadRecordElements(array.elementType, length, depth);
        }
        slots[slot] = std::move(array);
        return slot;
    }

    std::int64_t ReadBinaryArrayHeader(std::size_t at, ArrayObject& array) {
        const std::uint8_t type = in.U8("array type");
        if (type > 5) {
            Fail(at, "undefined binary array type " + std::to_string(type));
        }
        array.arrayType = static_cast<BinaryArrayType>(type);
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
            if (array.lowerBound + length - 1 > std::numeric_limits<std::int32_t>::max()) {
                Fail(at, "array bounds beyond the 32-bit range");
            }
        }
        const BinaryType elementType = ReadBinaryType("array element type");
        array.elementType = ReadAdditionalInfo(elementType, "array element type");
        return length;
    }

    std::vector<Value> ReadPrimitiveElements(PrimitiveType type, std::int64_t length, std::size_t at) {
        const int size = PrimitiveWireSize(type);
        const std::uint64_t needed =
            static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(size ? size : 1);
        if (needed > in.Left()) {
            Fail(at, "an array of " + std::to_string(length) + " " + std::string(PrimitiveTypeName(type)) +
                         " needs at least " + std::to_string(needed) + " bytes, " +
                         std::to_string(in.Left()) + " left");
        }
        CountValues(static_cast<std::uint64_t>(length), at);
        std::vector<Value> elements;
        elements.reserve(static_cast<std::size_t>(length));
        for (std::int64_t i = 0; i < length; ++i) {
            elements.emplace_back(in.Primitive(type, "array element"));
        }
        return elements;
    }

    std::vector<Value> ReadRecordElements(const TypeInfo& declared, std::int64_t length, int depth) {
        std::vector<Value> elements;
        // No reservation ahead of the data: a null run may stand for many elements.
        elements.reserve(
            static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(in.Left()))));
        std::int64_t filled = 0;
        while (filled < length) {
            const std::size_t at = in.Offset();
            RecordValue element = ReadRecordValue(Place::Element, declared, depth + 1);
            if (element.nulls > 0) {
                if (element.nulls > length - filled) {
                    Fail(at, "a null run of " + std::to_string(element.nulls) + " overruns the array: " +
                                 std::to_string(length - filled) + " elements left");
                }
                CountValues(static_cast<std::uint64_t>(element.nulls), at);
                elements.resize(elements.size() + static_cast<std::size_t>(element.nulls));
                filled += element.nulls;
            } else {
                CountValues(1, at);
                elements.push_back(std::move(element.value));
                ++filled;
            }
        }
        return elements;
    }

    // --- the end -------------------------------------------------------------------------------

    Graph Finish(std::int32_t rootId) {
        for (const auto& ref : references) {
            const auto& target = slots[ref.slot];
            if (!target) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + ", which no record defines");
            }
            if (ref.expect == Expect::String && !std::holds_alternative<StringObject>(*target)) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + " where a string is expected");
            }
            if (ref.expect == Expect::Array && !std::holds_alternative<ArrayObject>(*target)) {
                Fail(ref.offset, "reference to id " + std::to_string(ref.id) + " where an array is expected");
            }
        }
        const auto root = slotOfId.find(rootId);
        if (root == slotOfId.end() || !slots[root->second]) {
            Fail(1, "the header names root id " + std::to_string(rootId) + ", which no record defines");
        }
        Graph graph;
        for (auto& slot : slots) {
            if (!slot) {
                Fail(in.Offset(), "internal error: an object slot was never filled");
            }
            graph.Add(std::move(*slot));
        }
        graph.SetRoot(ObjectId{root->second});
        return graph;
    }

    // Every slot is either filled by its record or named by a reference that Finish checks.
    ByteCursor in;
    const ReaderLimits& limits;
    std::size_t values = 0;
    std::vector<std::optional<Object>> slots;
    std::unordered_map<std::int32_t, std::uint32_t> slotOfId;
    std::unordered_map<std::int32_t, std::size_t> defined; // id -> offset of its record
    std::unordered_map<std::int32_t, std::string> libraries;
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata;
    std::vector<Reference> references;
};

} // namespace

Graph Reader::Read(std::span<const std::uint8_t> bytes) const {
    return StreamReader(bytes, limits).Run();
}

} // namespace nrbf
