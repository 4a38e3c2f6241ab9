/*
 * Maps the format's one-byte codes to names and wire sizes, and builds and describes the type
 * descriptions that class and array records carry. The lookups are plain switches without shared
 * state; the name functions give text even for an undefined code, so an error message can be built
 * from whatever was read. The TypeInfo factories start from a default TypeInfo and set just the
 * fields that their binary type uses. Because equality compares all fields, the untouched ones
 * must keep their defaults for two descriptions of the same type to be equal.
 */
#include "nrbf/Types.h"

#include <utility>

namespace nrbf {

// Takes the raw byte, so a code can be tested before it is treated as a PrimitiveType. The range
// mirrors the enumerators and must change with them. Code 0, which a default TypeInfo holds, is
// refused; the writer relies on that to catch a primitive type that was never set.
bool IsValuePrimitiveCode(std::uint8_t code) {
    return code >= 1 && code <= 16 && code != 4;
}

// The writer's Raw passes this size on as the number of low bytes to emit, so a wrong size would
// shift everything after the value.
int PrimitiveWireSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
        return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
        return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
        return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
        return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
        return 0;
    }
    // Reached only by a value outside the enumeration; the result is then the same 0 as for the
    // variable-length types.
    return 0;
}

// Takes the raw code rather than a RecordType, so bytes such as 18 to 20, which have no
// enumerator, can be named too. The view points at a literal and stays valid for the whole run.
std::string_view RecordTypeName(std::uint8_t code) {
    switch (code) {
    case 0:
        return "SerializationHeader";
    case 1:
        return "ClassWithId";
    case 2:
        return "SystemClassWithMembers";
    case 3:
        return "ClassWithMembers";
    case 4:
        return "SystemClassWithMembersAndTypes";
    case 5:
        return "ClassWithMembersAndTypes";
    case 6:
        return "BinaryObjectString";
    case 7:
        return "BinaryArray";
    case 8:
        return "MemberPrimitiveTyped";
    case 9:
        return "MemberReference";
    case 10:
        return "ObjectNull";
    case 11:
        return "MessageEnd";
    case 12:
        return "BinaryLibrary";
    case 13:
        return "ObjectNullMultiple256";
    case 14:
        return "ObjectNullMultiple";
    case 15:
        return "ArraySinglePrimitive";
    case 16:
        return "ArraySingleObject";
    case 17:
        return "ArraySingleString";
    case 21:
        return "MethodCall";
    case 22:
        return "MethodReturn";
    default:
        return "undefined record type";
    }
}

std::string_view BinaryTypeName(BinaryType type) {
    switch (type) {
    case BinaryType::Primitive:
        return "Primitive";
    case BinaryType::String:
        return "String";
    case BinaryType::Object:
        return "Object";
    case BinaryType::SystemClass:
        return "SystemClass";
    case BinaryType::Class:
        return "Class";
    case BinaryType::ObjectArray:
        return "ObjectArray";
    case BinaryType::StringArray:
        return "StringArray";
    case BinaryType::PrimitiveArray:
        return "PrimitiveArray";
    }
    // Only a cast from an undefined code, such as 8, gets here.
    return "undefined binary type";
}

std::string_view PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
        return "Boolean";
    case PrimitiveType::Byte:
        return "Byte";
    case PrimitiveType::Char:
        return "Char";
    case PrimitiveType::Decimal:
        return "Decimal";
    case PrimitiveType::Double:
        return "Double";
    case PrimitiveType::Int16:
        return "Int16";
    case PrimitiveType::Int32:
        return "Int32";
    case PrimitiveType::Int64:
        return "Int64";
    case PrimitiveType::SByte:
        return "SByte";
    case PrimitiveType::Single:
        return "Single";
    case PrimitiveType::TimeSpan:
        return "TimeSpan";
    case PrimitiveType::DateTime:
        return "DateTime";
    case PrimitiveType::UInt16:
        return "UInt16";
    case PrimitiveType::UInt32:
        return "UInt32";
    case PrimitiveType::UInt64:
        return "UInt64";
    }
    return "undefined primitive type";
}

TypeInfo TypeInfo::Primitive(PrimitiveType type) {
    TypeInfo info;
    info.binaryType = BinaryType::Primitive;
    info.primitiveType = type;
    return info;
}

TypeInfo TypeInfo::String() {
    TypeInfo info;
    info.binaryType = BinaryType::String;
    return info;
}

// The defaults already say Object, so nothing has to be set.
TypeInfo TypeInfo::Object() {
    return TypeInfo{};
}

TypeInfo TypeInfo::SystemClass(std::string name) {
    TypeInfo info;
    info.binaryType = BinaryType::SystemClass;
    info.className = std::move(name);
    return info;
}

// The library is part of the identity: the same class name from two libraries gives two unequal
// types.
TypeInfo TypeInfo::Class(std::string name, std::string library) {
    TypeInfo info;
    info.binaryType = BinaryType::Class;
    info.className = std::move(name);
    info.libraryName = std::move(library);
    return info;
}

TypeInfo TypeInfo::ObjectArray() {
    TypeInfo info;
    info.binaryType = BinaryType::ObjectArray;
    return info;
}

TypeInfo TypeInfo::StringArray() {
    TypeInfo info;
    info.binaryType = BinaryType::StringArray;
    return info;
}

TypeInfo TypeInfo::PrimitiveArray(PrimitiveType type) {
    TypeInfo info;
    info.binaryType = BinaryType::PrimitiveArray;
    info.primitiveType = type;
    return info;
}

// Starts from the binary type's name and adds what tells two types of that kind apart: Class("A",
// "L") gives "Class A (L)", PrimitiveArray(Byte) gives "PrimitiveArray Byte".
std::string TypeInfo::Describe() const {
    std::string text(BinaryTypeName(binaryType));
    switch (binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
        text += ' ';
        text += PrimitiveTypeName(primitiveType);
        break;
    case BinaryType::SystemClass:
        text += ' ' + className;
        break;
    case BinaryType::Class:
        text += ' ' + className + " (" + libraryName + ')';
        break;
    // String, Object, ObjectArray and StringArray carry no additional info, so the name alone is
    // complete.
    default:
        break;
    }
    return text;
}

} // namespace nrbf
