#include "nrbf/Writer.h"

#include "engine/base/Utf8.h"
#include "nrbf/ByteSink.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace nrbf {
namespace {

// Bounds the recursion between WriteClass and WriteValue. It equals the default maxDepth of
// ReaderLimits.
constexpr int MaxInlineDepth = 64;

// Being noreturn, it lets callers go on as if the checked condition holds, for instance by
// dereferencing an iterator right after the test.
[[noreturn]] void Invalid(const std::string& message) {
    throw std::invalid_argument("nrbf::Writer: " + message);
}

// Where a value stands, described only when something is wrong with it.
struct Where {
    // Both pointers borrow strings from the class info, so a Where must not outlive the call it is
    // built for. A null className selects the array form.
    const std::string* className = nullptr; // a member of this class...
    const std::string* member = nullptr;
    std::int32_t arrayId = 0; // ...or an element of this array
    std::size_t index = 0;

    std::string Describe() const {
        if (className) {
            return *className + "." + *member;
        }
        return "element " + std::to_string(index) + " of array " + std::to_string(arrayId);
    }
};

class StreamWriter {
public:
    // A save's records average a few dozen bytes per object.
    explicit StreamWriter(const Graph& graph)
        : graph(graph), out(64 + 48 * graph.Size()), ids(graph.Size(), 0), inlineStack(graph.Size()) {}

    std::vector<std::uint8_t> Run() {
        if (graph.Size() == 0 || graph.Root().index >= graph.Size()) {
            Invalid("the graph has no root object");
        }
        const ObjectId root = graph.Root();
        const std::int32_t rootId = Lookup(root).first;
        U8(static_cast<std::uint8_t>(RecordType::SerializationHeader));
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        queue.push_back(root);
        while (!queue.empty()) {
            const ObjectId next = queue.front();
            queue.pop_front();
            WriteTopLevel(next, ids[next.index]);
        }
        U8(static_cast<std::uint8_t>(RecordType::MessageEnd));
        return out.Take();
    }

private:
    // --- bytes ---------------------------------------------------------------------------------

    void U8(std::uint8_t v) { out.U8(v); }
    void Little(std::uint64_t v, int n) { out.Little(v, n); }
    void I32(std::int32_t v) { out.I32(v); }

    // checked: text was written (and found valid) before in this stream.
    void String(const std::string& text, bool checked = false) {
        if (!checked && engine::Utf8::FindInvalid(text)) {
            Invalid("a string is not valid UTF-8");
        }
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            Invalid("a string is too long");
        }
        out.String(text);
    }

    void Raw(const Primitive& p) {
        switch (p.Type()) {
        case PrimitiveType::Char: {
            std::string encoded;
            engine::Utf8::Append(encoded, p.AsChar());
            out.Bytes(encoded);
            return;
        }
        case PrimitiveType::Decimal:
            String(p.AsDecimal());
            return;
        default:
            Little(p.Bits(), PrimitiveWireSize(p.Type()));
        }
    }

    // --- ids: numbered as the formatter's ObjectWriter numbers them ---------------------------
    // Every look-up of a referenced object moves the counter on, also for an object that already
    // has its id, unless it is the object looked up just before; value types take the counter's
    // value negated; new libraries take the next value too.

    std::int32_t NextId() {
        // The largest id handed out is 2147483646. The counter has 64 bits and the result stays
        // positive, so negating it for a value type cannot overflow.
        if (counter >= std::numeric_limits<std::int32_t>::max()) {
            Invalid("too many objects");
        }
        return static_cast<std::int32_t>(counter++);
    }

    // Returns the id and whether the object was met for the first time. Example: the root takes 1,
    // string A takes 2, and A again at once stays 2 without using a number. B takes 3; A once more
    // returns 2 but uses up 4, so the next new object gets 5.
    std::pair<std::int32_t, bool> Lookup(ObjectId object) {
        if (previous && *previous == object.index) {
            return {previousId, false};
        }
        const std::int32_t fresh = NextId();
        std::int32_t& id = ids.at(object.index);
        const bool isNew = id == 0;
        if (isNew) {
            id = fresh;
        }
        previous = object.index;
        previousId = id;
        return {id, isNew};
    }

    // name lives in the graph, which stays unchanged while it is written.
    void EnsureLibrary(const std::string& name) {
        // An empty name stands for a system class and needs no record. The last test is needed
        // because KnownLibrary also returns null for a written library once its short list is
        // full.
        if (name.empty() || KnownLibrary(name) || libraryIds.contains(name)) {
            return;
        }
        const std::int32_t id = NextId();
        // The library took a number in between, so even a repeated look-up of the same object must
        // now move the counter on.
        previous.reset();
        libraryIds.emplace(name, id);
        U8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        I32(id);
        String(name);
    }

    // Only looks up and never writes, because its callers are in the middle of a record.
    // EnsureLibrary must have run for this name before that record began.
    std::int32_t LibraryId(const std::string& name) {
        if (const auto* known = KnownLibrary(name)) {
            return known->second;
        }
        const auto it = libraryIds.find(name);
        if (it == libraryIds.end()) {
            Invalid("library " + name + " is used before it was written");
        }
        return it->second;
    }

    // Most look-ups pass the same few library strings of shared class records: skip the hashing.
    const std::pair<const std::string*, std::int32_t>* KnownLibrary(const std::string& name) {
        // Compares addresses, not text; an equal string stored elsewhere falls through to the map
        // and gets its own entry. The returned pointer is good only until the next entry is added,
        // so callers use it at once.
        for (const auto& known : ensured) {
            if (known.first == &name) {
                return &known;
            }
        }
        const auto it = libraryIds.find(name);
        if (it == libraryIds.end()) {
            return nullptr;
        }
        if (ensured.size() < MaxEnsured) {
            ensured.emplace_back(&name, it->second);
            return &ensured.back();
        }
        return nullptr;
    }

    const std::string& LibraryOf(const Object& object) const {
        // The result is a reference, so the empty answer needs an object that outlives the call.
        // The other answers refer into the graph, which keeps the address comparison in
        // KnownLibrary useful.
        static const std::string none;
        if (const auto* c = std::get_if<ClassObject>(&object)) {
            return c->info->libraryName;
        }
        if (const auto* a = std::get_if<ArrayObject>(&object)) {
            return a->elementType.binaryType == BinaryType::Class ? a->elementType.libraryName : none;
        }
        return none;
    }

    // --- class shapes --------------------------------------------------------------------------
    // The formatter keeps the first shape it saw under a type name; later objects of another
    // shape (an empty HashSet has no Elements) get a full record every time.

    // The metadata id to refer to for this class record; 0 when it needs a full record.
    std::int32_t ShapeOf(const std::shared_ptr<const ClassInfo>& info) {
        // Objects of one class share its record, so the answer is kept per record.
        if (const auto known = shapeOfInfo.find(info.get()); known != shapeOfInfo.end()) {
            // This may be 0, meaning that the record is known to differ from the first shape of
            // its name.
            return known->second;
        }
        const auto shape = shapes.find(Key(*info));
        if (shape == shapes.end()) {
            return 0; // the first of its name: RecordShape follows
        }
        // Comparing contents lets a separate but equal class record share the first one's metadata
        // id.
        const std::int32_t id = *shape->second.second == *info ? shape->second.first : 0;
        shapeOfInfo.emplace(info.get(), id);
        return id;
    }

    void RecordShape(const std::shared_ptr<const ClassInfo>& info, std::int32_t id) {
        // After ShapeOf has returned 0, an entry here can only be the 0 it stored. The first shape
        // of the name keeps its place.
        if (shapeOfInfo.contains(info.get())) {
            return; // known to differ from the first shape of its name
        }
        const auto [shape, isNew] = shapes.try_emplace(Key(*info), id, info);
        if (isNew) {
            shapeOfInfo.emplace(info.get(), id);
        }
    }

    // The separator keeps name "AB" with library "C" apart from name "A" with library "BC".
    static std::string Key(const ClassInfo& info) { return info.name + '\n' + info.libraryName; }

    // --- records -------------------------------------------------------------------------------

    void WriteTopLevel(ObjectId handle, std::int32_t id) {
        const Object& object = graph.Get(handle);
        if (const auto* c = std::get_if<ClassObject>(&object)) {
            // A missing class info is left for WriteClass to reject with a proper message.
            if (c->info) {
                EnsureLibrary(c->info->libraryName);
            }
            WriteClass(*c, id, 0);
        } else if (const auto* a = std::get_if<ArrayObject>(&object)) {
            // Must come first: WriteArray may need the library's id in the middle of its record.
            EnsureLibrary(LibraryOf(object));
            WriteArray(*a, id, 0);
        } else {
            // Serves a string as root; strings met as values are written in place and never
            // queued.
            WriteString(id, std::get<StringObject>(object).value);
        }
    }

    void WriteString(std::int32_t id, const std::string& text) {
        U8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
        I32(id);
        String(text);
    }

    // The caller writes the binary type code itself, since a class record lists all codes before
    // the first additional info. The types without additional info add nothing.
    void WriteAdditionalInfo(const TypeInfo& type, bool checked = false) {
        switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            if (!IsValuePrimitiveCode(static_cast<std::uint8_t>(type.primitiveType))) {
                Invalid("undefined primitive type in " + type.Describe());
            }
            U8(static_cast<std::uint8_t>(type.primitiveType));
            break;
        case BinaryType::SystemClass:
            String(type.className, checked);
            break;
        case BinaryType::Class:
            String(type.className, checked);
            I32(LibraryId(type.libraryName));
            break;
        default:
            break;
        }
    }

    // Writes a class record and then its values. The id is positive for a queued object and
    // negative for a value type written in place; depth counts the value types around it.
    void WriteClass(const ClassObject& object, std::int32_t id, int depth) {
        if (!object.info) {
            Invalid("a class object without class info");
        }
        const ClassInfo& info = *object.info;
        if (object.values.size() != info.members.size()) {
            Invalid("class " + info.name + " has " + std::to_string(info.members.size()) + " members but " +
                    std::to_string(object.values.size()) + " values");
        }
        // Libraries come before the record whose member types or values need them.
        for (std::size_t i = 0; i < info.members.size(); ++i) {
            const TypeInfo& type = info.members[i].type;
            if (type.binaryType == BinaryType::Primitive) {
                continue;
            }
            // The library of the object a member points to is written here too, though the object
            // itself may follow much later. This affects the numbering, as a new library takes an
            // id.
            if (object.values[i].IsObject()) {
                EnsureLibrary(LibraryOf(graph.Get(object.values[i].AsObject())));
            }
            if (type.binaryType == BinaryType::Class) {
                EnsureLibrary(type.libraryName);
            }
        }
        // Ids start at 1, so 0 is free to mean a full record. The metadata id can be negative,
        // when the shape was first written for a value type in place, and still counts as found.
        if (const std::int32_t metadataId = ShapeOf(object.info)) {
            U8(static_cast<std::uint8_t>(RecordType::ClassWithId));
            I32(id);
            I32(metadataId);
        } else {
            const bool system = info.libraryName.empty();
            // A value type inline in an array or another object may be the first of its library.
            EnsureLibrary(info.libraryName);
            U8(static_cast<std::uint8_t>(system ? RecordType::SystemClassWithMembersAndTypes
                                                : RecordType::ClassWithMembersAndTypes));
            I32(id);
            // A record of another shape than the first of its name is written in full each time.
            const bool checked = !writtenInFull.insert(&info).second;
            String(info.name, checked);
            I32(static_cast<std::int32_t>(info.members.size()));
            for (const auto& member : info.members) {
                String(member.name, checked);
            }
            // Two loops, because the type codes of all members come before the additional info of
            // the first.
            for (const auto& member : info.members) {
                U8(static_cast<std::uint8_t>(member.type.binaryType));
            }
            for (const auto& member : info.members) {
                WriteAdditionalInfo(member.type, checked);
            }
            if (!system) {
                I32(LibraryId(info.libraryName));
            }
            // Recorded before the values, so that a value type of the same shape nested among them
            // can already refer to this id.
            RecordShape(object.info, id);
        }
        for (std::size_t i = 0; i < info.members.size(); ++i) {
            WriteValue(info.members[i].type, object.values[i], depth,
                       Where{&info.name, &info.members[i].name});
        }
    }

    // Writes one member or element in the form its declared type calls for. A primitive is raw,
    // null is a record of its own, and objects go out in place or as a reference. The declared
    // type is checked first because the reader decides from it how to read the bytes.
    void WriteValue(const TypeInfo& declared, const Value& value, int depth, const Where& where) {
        if (declared.binaryType == BinaryType::Primitive) {
            // No type code is written here, so even an Int16 in an Int32 member is refused: it
            // would give two bytes where four are read.
            if (!value.IsPrimitive() || value.AsPrimitive().Type() != declared.primitiveType) {
                Invalid(where.Describe() + " must hold a " + declared.Describe());
            }
            Raw(value.AsPrimitive());
            return;
        }
        if (value.IsNull()) {
            U8(static_cast<std::uint8_t>(RecordType::ObjectNull));
            return;
        }
        if (value.IsPrimitive()) {
            // Only an Object slot can hold a primitive that brings its own type code.
            if (declared.binaryType != BinaryType::Object) {
                Invalid(where.Describe() + " holds a primitive but its type is " + declared.Describe());
            }
            U8(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
            U8(static_cast<std::uint8_t>(value.AsPrimitive().Type()));
            Raw(value.AsPrimitive());
            return;
        }
        const ObjectId handle = value.AsObject();
        if (handle.index >= graph.Size()) {
            Invalid(where.Describe() + " names an object that is not in the graph");
        }
        const Object& object = graph.Get(handle);
        if (declared.binaryType == BinaryType::String && !std::holds_alternative<StringObject>(object)) {
            Invalid(where.Describe() + " must hold a string");
        }
        if ((declared.binaryType == BinaryType::PrimitiveArray ||
             declared.binaryType == BinaryType::ObjectArray ||
             declared.binaryType == BinaryType::StringArray) &&
            !std::holds_alternative<ArrayObject>(object)) {
            Invalid(where.Describe() + " must hold an array");
        }
        if (const auto* text = std::get_if<StringObject>(&object)) {
            // The first mention carries the text, later ones only the id.
            const auto [id, isNew] = Lookup(handle);
            if (isNew) {
                WriteString(id, text->value);
            } else {
                WriteReference(id);
            }
            return;
        }
        const auto* inlineObject = std::get_if<ClassObject>(&object);
        // A value type has no shared identity: it skips Lookup, and a handle used in two places is
        // written out twice under two different ids.
        if (inlineObject && inlineObject->valueType) {
            if (depth >= MaxInlineDepth) {
                Invalid(where.Describe() + ": value types nested more than " +
                        std::to_string(MaxInlineDepth) + " deep");
            }
            // Marks only the value types that enclose this one. The mark is cleared afterwards, so
            // the same handle may appear again beside it.
            if (inlineStack[handle.index]) {
                Invalid(where.Describe() + ": a value type contains itself");
            }
            inlineStack[handle.index] = true;
            WriteClass(*inlineObject, -NextId(), depth + 1);
            inlineStack[handle.index] = false;
            return;
        }
        const auto [id, isNew] = Lookup(handle);
        if (isNew) {
            // Queued rather than written here, so long chains of objects do not deepen the
            // recursion. The reference may thus precede the object it names.
            queue.push_back(handle);
        }
        WriteReference(id);
    }

    void WriteReference(std::int32_t id) {
        U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        I32(id);
    }

    // Expects a count of at least 1 and picks the shortest record: one null takes 1 byte, 2 to 255
    // take 2 bytes, and 256 or more take 5.
    void WriteNulls(std::int32_t count) {
        if (count == 1) {
            U8(static_cast<std::uint8_t>(RecordType::ObjectNull));
        } else if (count < 256) {
            U8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
            U8(static_cast<std::uint8_t>(count));
        } else {
            U8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
            I32(count);
        }
    }

    void WriteArray(const ArrayObject& array, std::int32_t id, int depth) {
        const TypeInfo& type = array.elementType;
        if (array.arrayType == BinaryArrayType::Rectangular ||
            array.arrayType == BinaryArrayType::RectangularOffset) {
            Invalid("rectangular arrays are not supported");
        }
        if (array.elements.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            Invalid("an array is too long");
        }
        const auto length = static_cast<std::int32_t>(array.elements.size());
        const bool single = array.arrayType == BinaryArrayType::Single;
        // Three element types have compact records, used for plain single arrays only; everything
        // else takes the general record with its array type and rank.
        if (single && type.binaryType == BinaryType::Primitive) {
            U8(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
            I32(id);
            I32(length);
            WriteAdditionalInfo(type);
        } else if (single && type.binaryType == BinaryType::String) {
            U8(static_cast<std::uint8_t>(RecordType::ArraySingleString));
            I32(id);
            I32(length);
        } else if (single && type.binaryType == BinaryType::Object) {
            U8(static_cast<std::uint8_t>(RecordType::ArraySingleObject));
            I32(id);
            I32(length);
        } else {
            U8(static_cast<std::uint8_t>(RecordType::BinaryArray));
            I32(id);
            U8(static_cast<std::uint8_t>(array.arrayType));
            // The rank is fixed at 1, as rectangular arrays were refused above, so one length and
            // at most one lower bound follow.
            I32(1);
            I32(length);
            if (array.arrayType == BinaryArrayType::SingleOffset ||
                array.arrayType == BinaryArrayType::JaggedOffset) {
                I32(array.lowerBound);
            }
            U8(static_cast<std::uint8_t>(type.binaryType));
            WriteAdditionalInfo(type);
        }
        std::int32_t nulls = 0;
        for (std::size_t i = 0; i < array.elements.size(); ++i) {
            const Value& element = array.elements[i];
            // Null runs exist only for non-primitive elements. A null in a primitive array goes on
            // to WriteValue, which refuses it.
            if (type.binaryType != BinaryType::Primitive && element.IsNull()) {
                ++nulls;
                continue;
            }
            // The pending run must go out before the next element to keep positions: null, null, x
            // becomes a run of 2 and then x.
            if (nulls > 0) {
                WriteNulls(nulls);
                nulls = 0;
            }
            WriteValue(type, element, depth, Where{nullptr, nullptr, id, i});
        }
        // A run at the end has no later element to flush it.
        if (nulls > 0) {
            WriteNulls(nulls);
        }
    }

    const Graph& graph;
    ByteSink out;
    // Starts at 1 because 0 in ids means no id yet.
    std::int64_t counter = 1;
    std::optional<std::uint32_t> previous;
    std::int32_t previousId = 0;
    std::vector<std::int32_t> ids; // by object index: the id of a referenced object or string, or 0
    std::unordered_map<std::string, std::int32_t> libraryIds;
    static constexpr std::size_t MaxEnsured = 16;
    // Library strings of the graph already written, with their ids.
    std::vector<std::pair<const std::string*, std::int32_t>> ensured;
    // By Key: the id and contents of the first record written under that name.
    std::unordered_map<std::string, std::pair<std::int32_t, std::shared_ptr<const ClassInfo>>> shapes;
    // By address: the metadata id to refer to, or 0 for a record that is written in full each
    // time.
    std::unordered_map<const ClassInfo*, std::int32_t> shapeOfInfo;
    std::unordered_set<const ClassInfo*> writtenInFull;
    std::deque<ObjectId> queue;
    std::vector<bool> inlineStack; // by object index: a value type being written
};

} // namespace

// Each call gets a fresh StreamWriter, so ids and shapes do not carry over from one stream to the
// next.
std::vector<std::uint8_t> Writer::Write(const Graph& graph) const {
    return StreamWriter(graph).Run();
}

} // namespace nrbf
