#pragma once

#include "nrbf/Primitive.h"
#include "nrbf/Types.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The value model of one decoded or encodable object graph. Objects live in a Graph and are
// named by ObjectId handles, so shared objects and cycles need no ownership games; the stream's
// own ids are the reader's and writer's business and do not appear here.
namespace nrbf {

// Handle of an object within its Graph.
struct ObjectId {
    std::uint32_t index = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

// A member's or element's value: null, a primitive, or an object of the graph.
class Value {
public:
    Value() = default;
    Value(Primitive primitive) : value(std::move(primitive)) {}
    Value(ObjectId object) : value(object) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
    bool IsPrimitive() const { return std::holds_alternative<Primitive>(value); }
    bool IsObject() const { return std::holds_alternative<ObjectId>(value); }
    // Throw std::logic_error for another kind of value.
    const Primitive& AsPrimitive() const;
    ObjectId AsObject() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, Primitive, ObjectId> value;
};

struct MemberInfo {
    std::string name;
    TypeInfo type;
    friend bool operator==(const MemberInfo&, const MemberInfo&) = default;
};

// What a class record describes: the type, its library and the members with their types.
struct ClassInfo {
    std::string name;
    std::string libraryName; // empty for a system class (the core library)
    std::vector<MemberInfo> members;

    std::optional<std::size_t> IndexOf(std::string_view member) const;
    friend bool operator==(const ClassInfo&, const ClassInfo&) = default;
};

struct ClassObject {
    // Shared by every object of the same class record (ClassWithId objects share their metadata's).
    std::shared_ptr<const ClassInfo> info;
    std::vector<Value> values; // one per member of info, in member order
    // A value type: written inside its owner with a negative id, never the target of a reference.
    bool valueType = false;

    const std::string& TypeName() const { return info->name; }
    // The value and description of a member by name; nullptr when the class has no such member.
    const Value* Find(std::string_view member) const;
    const MemberInfo* FindMember(std::string_view member) const;
};

// A single-dimensional array; ArraySinglePrimitive, ArraySingleObject and ArraySingleString are the
// Single arrays of primitive, Object and String elements.
struct ArrayObject {
    BinaryArrayType arrayType = BinaryArrayType::Single;
    TypeInfo elementType;
    std::int32_t lowerBound = 0; // SingleOffset and JaggedOffset only
    std::vector<Value> elements;
};

struct StringObject {
    std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

class Graph {
public:
    ObjectId Add(Object object);
    // Adds a slot for a reader that overwrites all of it: after Recycle it still holds the object
    // that was there before, so that the reader can reuse its vectors' storage.
    ObjectId AddReused();
    // Empties the graph but keeps its objects' storage for AddReused.
    void Recycle() {
        size = 0;
        root = {};
    }

    // Throw std::out_of_range for a handle of another graph. Inline: the reader, the writer and
    // the save codec look objects up for nearly every value.
    Object& Get(ObjectId id) { return objects.at(Checked(id)); }
    const Object& Get(ObjectId id) const { return objects.at(Checked(id)); }
    // nullptr when the object is of another kind.
    const ClassObject* AsClass(ObjectId id) const { return std::get_if<ClassObject>(&Get(id)); }
    const ArrayObject* AsArray(ObjectId id) const { return std::get_if<ArrayObject>(&Get(id)); }
    const StringObject* AsString(ObjectId id) const { return std::get_if<StringObject>(&Get(id)); }

    std::size_t Size() const { return size; }

    ObjectId Root() const { return root; }
    void SetRoot(ObjectId id) { root = id; }

private:
    std::size_t Checked(ObjectId id) const { return id.index < size ? id.index : objects.size(); }

    std::deque<Object> objects; // a deque keeps references stable while objects are added
    std::size_t size = 0;       // the objects past it are a recycled graph's, kept for their storage
    ObjectId root;
};

} // namespace nrbf
