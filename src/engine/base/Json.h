#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A malformed document (line and column are 1-based, counted in characters) or a value of the
// wrong kind asked for through an accessor (line 0: no position).
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string& message) : std::runtime_error(message) {}
    JsonError(int line, int column, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                             message),
          line(line), column(column) {}

    int Line() const { return line; }
    int Column() const { return column; }

private:
    int line = 0;
    int column = 0;
};

// What Dump does with a string holding bytes that are not UTF-8. Either way it never writes text that
// Parse refuses.
enum class InvalidUtf8 {
    Replace, // each such byte becomes U+FFFD, written as the escape \ufffd
    Refuse,  // throws JsonError naming the string: for data that must read back exactly
};

enum class JsonFormat {
    Compact, // {"a":1,"b":[1,2]}
    Spaced,  // {"a": 1, "b": [1, 2]}: one line, as Python's json.dumps writes it
    Pretty,  // indented by two spaces, one member or element a line
};

// A JSON value. Integral numbers are kept as 64-bit integers (date-time ticks need every bit),
// other numbers as doubles; objects keep their keys in document order and reject duplicates.
class Json {
public:
    using Array = std::vector<Json>;
    using Member = std::pair<std::string, Json>;
    using Object = std::vector<Member>;
    enum class Type { Null, Bool, Int, Double, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool v) : value(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Json(T v) : value(ToInt64(v)) {}
    Json(double v) : value(v) {}
    Json(const char* v) : value(std::string(v)) {}
    Json(std::string v) : value(std::move(v)) {}
    Json(std::string_view v) : value(std::string(v)) {}
    Json(Array v) : value(std::move(v)) {}
    Json(Object v) : value(std::move(v)) {}

    static Json MakeArray() { return Json(Array{}); }
    static Json MakeObject() { return Json(Object{}); }

    // Throws JsonError with the line and column of the first problem. Strict RFC 8259: no comments,
    // no trailing commas, strict UTF-8, no unpaired surrogate escapes, at most 512 levels deep.
    static Json Parse(std::string_view text);
    // JSON Lines: a value on every line that ends in a line break (a last line without one is still
    // being written and is left out). Throws JsonError as Parse does, for the first bad line.
    static std::vector<Json> ParseLines(std::string_view text);
    // Throws JsonError for a non-finite double, which JSON cannot express.
    std::string Dump(JsonFormat format = JsonFormat::Compact,
                     InvalidUtf8 invalid = InvalidUtf8::Replace) const;
    // Appends text as a quoted JSON string, escaped as Dump escapes it.
    static void AppendQuoted(std::string& out, std::string_view text,
                             InvalidUtf8 invalid = InvalidUtf8::Replace);

    Type GetType() const { return static_cast<Type>(value.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInt() const { return GetType() == Type::Int; }
    bool IsNumber() const { return IsInt() || GetType() == Type::Double; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }

    // The accessors throw JsonError ("expected an integer, found a string") for another kind.
    bool AsBool() const;
    std::int64_t AsInt() const;
    // An integer or a double.
    double AsDouble() const;
    const std::string& AsString() const;
    const Array& AsArray() const;
    Array& AsArray();
    const Object& AsObject() const;
    Object& AsObject();

    // Object member by key: Find gives nullptr when absent (or when this is not an object);
    // Get throws JsonError naming the missing key.
    const Json* Find(std::string_view key) const;
    const Json& Get(std::string_view key) const;
    // Array element; throws JsonError when out of range.
    const Json& At(std::size_t index) const;
    // Elements of an array or members of an object; throws for other kinds.
    std::size_t Size() const;

    // Object: replaces the value of an existing key or appends a new member. Array: appends.
    Json& Set(std::string key, Json v);
    Json& Push(Json v);

    // "null", "a boolean", "an integer", "a number", "a string", "an array", "an object".
    static std::string_view KindName(Type type);

    // Values compare as JSON: objects regardless of key order, numbers by value.
    friend bool operator==(const Json& a, const Json& b);

private:
    template <std::integral T> static std::int64_t ToInt64(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (v > static_cast<T>(INT64_MAX)) {
                throw JsonError("integer beyond the 64-bit signed range");
            }
        }
        return static_cast<std::int64_t>(v);
    }
    [[noreturn]] void WrongKind(Type wanted) const;
    void DumpTo(std::string& out, JsonFormat format, InvalidUtf8 invalid, int indent) const;

    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> value;
};

} // namespace engine
