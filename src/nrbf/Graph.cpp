/*
 * Checked access to a Value's content, look-up of class members by name, and slot allocation in
 * Graph.
 */
#include "nrbf/Graph.h"

#include <stdexcept>
#include <utility>

namespace nrbf {

const Primitive& Value::AsPrimitive() const {
    if (const auto* p = std::get_if<Primitive>(&value)) {
        return *p;
    }
    throw std::logic_error(IsNull() ? "nrbf: asked for a primitive, the value is null"
                                    : "nrbf: asked for a primitive, the value is an object");
}

ObjectId Value::AsObject() const {
    if (const auto* id = std::get_if<ObjectId>(&value)) {
        return *id;
    }
    throw std::logic_error(IsNull() ? "nrbf: asked for an object, the value is null"
                                    : "nrbf: asked for an object, the value is a primitive");
}

std::optional<std::size_t> ClassInfo::IndexOf(std::string_view member) const {
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == member) {
            return i;
        }
    }
    return std::nullopt;
}

const Value* ClassObject::Find(std::string_view member) const {
    const auto index = info->IndexOf(member);
    // The bounds test covers an object that holds fewer values than its class has members; such a
    // member gives nullptr here, while FindMember still describes it.
    return index && *index < values.size() ? &values[*index] : nullptr;
}

const MemberInfo* ClassObject::FindMember(std::string_view member) const {
    const auto index = info->IndexOf(member);
    return index ? &info->members[*index] : nullptr;
}

ObjectId Graph::Add(Object object) {
    const ObjectId id = AddReused();
    objects[id.index] = std::move(object);
    return id;
}

ObjectId Graph::AddReused() {
    // After Recycle size is 0 while the old objects remain, so a graph that held five hands out
    // slots 0 to 4 again and grows only at the sixth call.
    if (size == objects.size()) {
        objects.emplace_back();
    }
    return ObjectId{static_cast<std::uint32_t>(size++)};
}

} // namespace nrbf
