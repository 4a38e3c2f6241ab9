#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The enumerations of MS-NRBF and the type descriptions that class and array records carry.
namespace nrbf {

enum class RecordType : std::uint8_t {
    SerializationHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// 4 is unused; 17 (Null) and 18 (String) never stand where a primitive value is read.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Largest tick count of a DateTime (9999-12-31 23:59:59.9999999).
inline constexpr std::uint64_t MaxDateTimeTicks = 3'155'378'975'999'999'999ULL;

// True for the codes that may stand where a primitive value is read.
bool IsValuePrimitiveCode(std::uint8_t code);
// Bytes of one raw value; 0 for the variable-length Char (1-4 bytes) and Decimal (a string).
int PrimitiveWireSize(PrimitiveType type);

std::string_view RecordTypeName(std::uint8_t code);
std::string_view BinaryTypeName(BinaryType type);
std::string_view PrimitiveTypeName(PrimitiveType type);

// The type of a member or of an array's elements: a binary type with its additional info.
struct TypeInfo {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitiveType{}; // Primitive and PrimitiveArray only, otherwise 0
    std::string className;         // SystemClass and Class only
    std::string libraryName;       // Class only: the library that defines className

    static TypeInfo Primitive(PrimitiveType type);
    static TypeInfo String();
    static TypeInfo Object();
    static TypeInfo SystemClass(std::string name);
    static TypeInfo Class(std::string name, std::string library);
    static TypeInfo ObjectArray();
    static TypeInfo StringArray();
    static TypeInfo PrimitiveArray(PrimitiveType type);

    // For messages, e.g. "Primitive Int32" or "SystemClass System.DateTime[]".
    std::string Describe() const;

    friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

} // namespace nrbf
