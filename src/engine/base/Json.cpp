/*
 * Turns JSON text into Json trees, writes trees back as text, and gives kind-checked access to the
 * values and a comparison of them. Parse hands one text to a Parser, which moves a single cursor
 * forward by recursive descent: ParseValue picks a reader from the first byte, and the object and
 * array readers call it again for what they contain. Dump goes the other way, with DumpTo
 * recursing over the tree and appending to one shared string. Malformed text and wrong kinds end
 * in a JsonError, and those from the parser carry a line and column. Objects keep their members in
 * insertion order.
 */
#include "engine/base/Json.h"

#include "engine/base/NumberText.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_set>

namespace engine {
namespace {

// Bounds the recursion of ParseValue, so deeply nested input gives an error instead of exhausting
// the stack. The root is at depth 0, so a value at depth 512 is accepted and one at 513 is
// refused, even if it is a plain number.
constexpr int MaxDepth = 512;

// Serves one pass over one text: the cursor is never reset, so each document needs a new Parser.
// The readers expect the cursor on the first byte of their value and leave it just past the last
// one.
class Parser {
public:
    explicit Parser(std::string_view text) : text(text) {}

    // Space may surround the single root value, but anything else after it is an error, so "1 2"
    // fails at the 2. Empty text fails inside ParseValue, as there is no null default.
    Json Document() {
        SkipSpace();
        Json result = ParseValue(0);
        SkipSpace();
        if (pos != text.size()) {
            Fail("unexpected text after the document");
        }
        return result;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { FailAt(pos, message); }

    [[noreturn]] void FailAt(std::size_t at, const std::string& message) const {
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < at && i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                ++line;
                column = 1;
            } else if ((c & 0xC0) != 0x80) { // count characters, not UTF-8 continuation bytes
                ++column;
            }
        }
        throw JsonError(line, column, message);
    }

    bool AtEnd() const { return pos >= text.size(); }
    // The '\0' at the end matches none of the characters the callers test for, so they need no end
    // check of their own. A real NUL byte looks the same, which is why ParseString asks AtEnd
    // first.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }

    void SkipSpace() {
        while (!AtEnd() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }

    void Expect(char c, const char* what) {
        if (Peek() != c) {
            Fail(std::string("expected ") + what);
        }
        ++pos;
    }

    // Moves the cursor only on a match, so the caller can try one word after another. It does not
    // check what follows: for "truex" it accepts "true", and the caller then fails on the x.
    bool Literal(std::string_view word) {
        if (text.substr(pos, word.size()) == word) {
            pos += word.size();
            return true;
        }
        return false;
    }

    // Does not skip space itself; callers do that first. The depth check comes before any
    // dispatch, so it covers objects and arrays alike.
    Json ParseValue(int depth) {
        if (depth > MaxDepth) {
            Fail("nested more than " + std::to_string(MaxDepth) + " levels deep");
        }
        if (AtEnd()) {
            Fail("unexpected end of the document, expected a value");
        }
        const char c = text[pos];
        if (c == '{') {
            return ParseObject(depth);
        }
        if (c == '[') {
            return ParseArray(depth);
        }
        if (c == '"') {
            return Json(ParseString());
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return ParseNumber();
        }
        if (Literal("true")) {
            return Json(true);
        }
        if (Literal("false")) {
            return Json(false);
        }
        if (Literal("null")) {
            return Json();
        }
        // Fail never returns, so this path needs no value.
        Fail("expected a value");
    }

    // A comma goes back to the top of the loop, where a key is required. That is how {"a":1,} is
    // refused: the '}' is not a quote.
    Json ParseObject(int depth) {
        ++pos;
        Json::Object members;
        std::unordered_set<std::string> seen;
        SkipSpace();
        if (Peek() == '}') {
            ++pos;
            return Json(std::move(members));
        }
        for (;;) {
            SkipSpace();
            // Kept because ParseString moves the cursor past the key, while a duplicate should be
            // reported where the key begins.
            const std::size_t keyAt = pos;
            if (Peek() != '"') {
                Fail("expected a string key");
            }
            std::string key = ParseString();
            // A hash set keeps the check linear: a scan of the members is quadratic on big objects.
            if (!seen.insert(key).second) {
                FailAt(keyAt, "duplicate key \"" + key + "\"");
            }
            SkipSpace();
            Expect(':', "':' after the key");
            SkipSpace();
            Json v = ParseValue(depth + 1);
            // The set took its own copy of the key above, so the key can be moved into the members
            // here.
            members.emplace_back(std::move(key), std::move(v));
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            Expect('}', "',' or '}' in the object");
            return Json(std::move(members));
        }
    }

    // The empty array is handled before the loop, because inside it a value must follow. So [] is
    // valid but [1,] fails when ParseValue meets the ']'.
    Json ParseArray(int depth) {
        ++pos;
        Json::Array elements;
        SkipSpace();
        if (Peek() == ']') {
            ++pos;
            return Json(std::move(elements));
        }
        for (;;) {
            SkipSpace();
            elements.push_back(ParseValue(depth + 1));
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            Expect(']', "',' or ']' in the array");
            return Json(std::move(elements));
        }
    }

    // Takes exactly four digits, in either case, and leaves the cursor after them. For 00e9 the
    // value goes 0, 0, 14, then 14 * 16 + 9 = 233. A wrong digit is reported at its own position.
    unsigned Hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                Fail("expected four hex digits after \\u");
            }
            v = v * 16 + digit;
            ++pos;
        }
        return v;
    }

    // Copies one UTF-8 sequence, rejecting overlong forms, surrogates and values above U+10FFFF.
    void CopyUtf8(std::string& out) {
        const std::size_t length = Utf8::SequenceLength(text, pos);
        if (length == 0) {
            Fail("invalid UTF-8");
        }
        out.append(text.substr(pos, length));
        pos += length;
    }

    // Returns the decoded text, without quotes and with escapes replaced. Unescaped text beyond
    // ASCII goes through CopyUtf8, so the result never takes over malformed bytes from the input.
    std::string ParseString() {
        ++pos; // the opening quote
        std::string out;
        for (;;) {
            if (AtEnd()) {
                Fail("unterminated string");
            }
            // Unsigned, because where char is signed a byte from 0x80 up would be negative and be
            // taken for a control character below.
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c < 0x20) {
                Fail("control character in a string");
            }
            if (c >= 0x80) {
                CopyUtf8(out);
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++pos;
                continue;
            }
            const std::size_t escapeAt = pos;
            ++pos;
            const char e = Peek();
            // If the backslash was the last byte, the cursor is now one past the end. Then e is
            // '\0', and the default case fails at escapeAt before the text is read again.
            ++pos;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t code = Hex4();
                // A low surrogate is valid only as the second half of a pair, and that half is
                // read below, so one found here has no partner.
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    FailAt(escapeAt, "unpaired surrogate escape");
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!Literal("\\u")) {
                        FailAt(escapeAt, "unpaired surrogate escape");
                    }
                    const char32_t low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        FailAt(escapeAt, "unpaired surrogate escape");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                Utf8::Append(out, code);
                break;
            }
            default:
                FailAt(escapeAt, "invalid escape in a string");
            }
        }
    }

    // Checks the JSON grammar by moving the cursor, then converts the whole span at once. The
    // spelling decides the kind: 1 becomes an integer, while 1.0 and 1e2 become doubles.
    Json ParseNumber() {
        const std::size_t start = pos;
        bool integral = true;
        if (Peek() == '-') {
            ++pos;
        }
        // Returns how many digits it passed, so each caller can refuse an empty run, as in "1." or
        // "1e+".
        const auto digits = [&] {
            const std::size_t from = pos;
            while (!AtEnd() && text[pos] >= '0' && text[pos] <= '9') {
                ++pos;
            }
            return pos - from;
        };
        const std::size_t intStart = pos;
        const std::size_t intDigits = digits();
        if (intDigits == 0) {
            Fail("expected a digit");
        }
        // A zero may stand alone, as in 0 or 0.5, but 01 is refused.
        if (intDigits > 1 && text[intStart] == '0') {
            FailAt(intStart, "leading zero in a number");
        }
        if (Peek() == '.') {
            ++pos;
            integral = false;
            if (digits() == 0) {
                Fail("expected a digit after the decimal point");
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos;
            integral = false;
            if (Peek() == '+' || Peek() == '-') {
                ++pos;
            }
            if (digits() == 0) {
                Fail("expected a digit in the exponent");
            }
        }
        const char* first = text.data() + start;
        const char* last = text.data() + pos;
        if (integral) {
            std::int64_t v = 0;
            const auto [end, error] = std::from_chars(first, last, v);
            if (error == std::errc() && end == last) {
                return Json(v);
            }
            // Beyond 64 bits: fall through and keep it as a double.
        }
        // The grammar is already checked, so a missing result is reported as a range error, at the
        // start of the number.
        const auto d = ParseDouble(std::string_view(first, static_cast<std::size_t>(last - first)));
        if (!d) {
            FailAt(start, "number out of range");
        }
        return Json(*d);
    }

    // Borrowed, not copied: the text must outlive the parser.
    std::string_view text;
    // Byte offset of the next unread byte. It can briefly exceed the size after a trailing
    // backslash, hence the >= in AtEnd.
    std::size_t pos = 0;
};

// The string as an error message shows it: bytes that are not UTF-8 as \xFF, cut after 60 bytes.
std::string Shown(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    std::size_t i = 0;
    // The limit is tested only where a sequence starts, so a character beginning at byte 59 is
    // still copied whole.
    while (i < text.size() && i < 60) {
        const std::size_t length = Utf8::SequenceLength(text, i);
        if (length == 0) {
            const auto c = static_cast<unsigned char>(text[i]);
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0xF];
            ++i;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return i < text.size() ? shown + "..." : shown;
}

void Newline(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

} // namespace

// Each '\n' closes one document, and a tail without a newline is not parsed. An empty line is an
// error, since Parse needs a value. Error positions count from the start of the line concerned, as
// each gets its own parser.
std::vector<Json> Json::ParseLines(std::string_view text) {
    std::vector<Json> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        lines.push_back(Parse(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

Json Json::Parse(std::string_view text) {
    return Parser(text).Document();
}

std::string Json::Dump(JsonFormat format, InvalidUtf8 invalid) const {
    std::string out;
    DumpTo(out, format, invalid, 0);
    return out;
}

// Writes both string values and object keys. Valid text beyond ASCII is copied as it is, not
// escaped.
void Json::AppendQuoted(std::string& out, std::string_view text, InvalidUtf8 invalid) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8::SequenceLength(text, i);
            if (length == 0) {
                if (invalid == InvalidUtf8::Refuse) {
                    throw JsonError("the string \"" + Shown(text) + "\" is not UTF-8 at byte " +
                                    std::to_string(i));
                }
                // Escaped, so that a replacement stays distinguishable from a U+FFFD the text held.
                out += "\\ufffd";
                // Skips just one byte, so the next is examined afresh: a bad byte followed by a
                // letter gives one replacement and keeps the letter.
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // DEL too: JSON allows it raw, but a dumped line should print the same in a terminal.
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

// The indent is the nesting level and matters only for Pretty. Pretty puts a line break after its
// commas, so it uses the spaced colon but not the comma text: {"a":1,"b":2} in Compact has each
// member on its own line in Pretty.
void Json::DumpTo(std::string& out, JsonFormat format, InvalidUtf8 invalid, int indent) const {
    const char* comma = format == JsonFormat::Compact ? "," : ", ";
    const char* colon = format == JsonFormat::Compact ? ":" : ": ";
    switch (GetType()) {
    case Type::Null:
        out += "null";
        break;
    case Type::Bool:
        out += std::get<bool>(value) ? "true" : "false";
        break;
    case Type::Int:
        out += std::to_string(std::get<std::int64_t>(value));
        break;
    case Type::Double: {
        const double d = std::get<double>(value);
        if (!std::isfinite(d)) {
            throw JsonError("JSON cannot express a non-finite number");
        }
        std::string text = ShortestText(d);
        // Keep it a double when read back.
        if (text.find_first_of(".eE") == std::string::npos) {
            // ParseNumber tells the kinds apart by a point or an exponent, so a double written as
            // 3 would come back as an integer; it is written as 3.0.
            text += ".0";
        }
        out += text;
        break;
    }
    case Type::String:
        AppendQuoted(out, std::get<std::string>(value), invalid);
        break;
    case Type::Array: {
        const auto& array = std::get<Array>(value);
        out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (format == JsonFormat::Pretty) {
                out += i ? "," : "";
                Newline(out, indent + 1);
            } else if (i) {
                out += comma;
            }
            array[i].DumpTo(out, format, invalid, indent + 1);
        }
        // Puts the closing bracket on its own line, level with the line that opened it. An empty
        // array stays [].
        if (format == JsonFormat::Pretty && !array.empty()) {
            Newline(out, indent);
        }
        out += ']';
        break;
    }
    case Type::Object: {
        const auto& object = std::get<Object>(value);
        out += '{';
        for (std::size_t i = 0; i < object.size(); ++i) {
            if (format == JsonFormat::Pretty) {
                out += i ? "," : "";
                Newline(out, indent + 1);
            } else if (i) {
                out += comma;
            }
            AppendQuoted(out, object[i].first, invalid);
            out += colon;
            object[i].second.DumpTo(out, format, invalid, indent + 1);
        }
        if (format == JsonFormat::Pretty && !object.empty()) {
            Newline(out, indent);
        }
        out += '}';
        break;
    }
    }
}

// The names include their article because they are placed straight into "expected ..., found ...".
// Double is just "a number" because AsDouble also takes integers.
std::string_view Json::KindName(Type type) {
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "a boolean";
    case Type::Int:
        return "an integer";
    case Type::Double:
        return "a number";
    case Type::String:
        return "a string";
    case Type::Array:
        return "an array";
    case Type::Object:
        return "an object";
    }
    return "a value";
}

// Always throws, so the accessors reach std::get only when the kind matches.
void Json::WrongKind(Type wanted) const {
    throw JsonError("expected " + std::string(KindName(wanted)) + ", found " +
                    std::string(KindName(GetType())));
}

bool Json::AsBool() const {
    if (!IsBool()) {
        WrongKind(Type::Bool);
    }
    return std::get<bool>(value);
}

// Does not convert: a value parsed from 1.0 is a double and is refused here.
std::int64_t Json::AsInt() const {
    if (!IsInt()) {
        WrongKind(Type::Int);
    }
    return std::get<std::int64_t>(value);
}

// Integers are accepted too, but beyond 2^53 they may be rounded: 9007199254740993 becomes
// 9007199254740992.
double Json::AsDouble() const {
    if (IsInt()) {
        return static_cast<double>(std::get<std::int64_t>(value));
    }
    if (GetType() != Type::Double) {
        WrongKind(Type::Double);
    }
    return std::get<double>(value);
}

const std::string& Json::AsString() const {
    if (!IsString()) {
        WrongKind(Type::String);
    }
    return std::get<std::string>(value);
}

const Json::Array& Json::AsArray() const {
    if (!IsArray()) {
        WrongKind(Type::Array);
    }
    return std::get<Array>(value);
}

Json::Array& Json::AsArray() {
    if (!IsArray()) {
        WrongKind(Type::Array);
    }
    return std::get<Array>(value);
}

const Json::Object& Json::AsObject() const {
    if (!IsObject()) {
        WrongKind(Type::Object);
    }
    return std::get<Object>(value);
}

// Members added directly through this reference bypass the duplicate check in Set, and the
// comparison of objects relies on unique keys.
Json::Object& Json::AsObject() {
    if (!IsObject()) {
        WrongKind(Type::Object);
    }
    return std::get<Object>(value);
}

// Returns null both for a missing key and for a value that is not an object; use Get where either
// should be an error. The scan is linear, and the pointer refers into this object, so do not keep
// it while members are being changed.
const Json* Json::Find(std::string_view key) const {
    if (!IsObject()) {
        return nullptr;
    }
    for (const auto& [k, v] : std::get<Object>(value)) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

const Json& Json::Get(std::string_view key) const {
    // Called only for its kind check. Without it, Find would return null for a non-object and the
    // error would wrongly speak of a missing key.
    AsObject();
    if (const Json* v = Find(key)) {
        return *v;
    }
    throw JsonError("missing key \"" + std::string(key) + "\"");
}

const Json& Json::At(std::size_t index) const {
    const auto& array = AsArray();
    if (index >= array.size()) {
        throw JsonError("index " + std::to_string(index) + " beyond the array's " +
                        std::to_string(array.size()) + " elements");
    }
    return array[index];
}

std::size_t Json::Size() const {
    if (IsArray()) {
        return std::get<Array>(value).size();
    }
    if (IsObject()) {
        return std::get<Object>(value).size();
    }
    throw JsonError("expected an array or an object, found " + std::string(KindName(GetType())));
}

// An existing key keeps its place and only its value is replaced; a new one goes at the end. This
// keeps keys unique. A null does not turn into an object: it throws.
Json& Json::Set(std::string key, Json v) {
    auto& object = AsObject();
    for (auto& [k, existing] : object) {
        if (k == key) {
            existing = std::move(v);
            return existing;
        }
    }
    object.emplace_back(std::move(key), std::move(v));
    return object.back().second;
}

Json& Json::Push(Json v) {
    auto& array = AsArray();
    array.push_back(std::move(v));
    return array.back();
}

// Numbers are compared by value across the two kinds, so 3 equals 3.0. Arrays must match in order,
// objects in any order.
bool operator==(const Json& a, const Json& b) {
    if (a.IsNumber() && b.IsNumber()) {
        if (a.IsInt() && b.IsInt()) {
            return a.AsInt() == b.AsInt();
        }
        if (a.IsInt() != b.IsInt()) {
            const std::int64_t i = a.IsInt() ? a.AsInt() : b.AsInt();
            // The integer is not converted to double, as rounding could make different values
            // equal. Instead the double must lie in [-2^63, 2^63), which has to be tested before
            // the cast because a cast out of range is undefined. NaN fails that test, and 3.5
            // fails the trunc test.
            const double d = a.IsInt() ? b.AsDouble() : a.AsDouble();
            // Exact: a double equals an integer only when it is that integer.
            return d >= -9.223372036854775808e18 && d < 9.223372036854775808e18 && std::trunc(d) == d &&
                   static_cast<std::int64_t>(d) == i;
        }
        return a.AsDouble() == b.AsDouble();
    }
    if (a.GetType() != b.GetType()) {
        return false;
    }
    switch (a.GetType()) {
    case Json::Type::Null:
        return true;
    case Json::Type::Bool:
        return a.AsBool() == b.AsBool();
    case Json::Type::String:
        return a.AsString() == b.AsString();
    case Json::Type::Array:
        return a.AsArray() == b.AsArray();
    case Json::Type::Object: {
        const auto& x = a.AsObject();
        const auto& y = b.AsObject();
        // With equal sizes and unique keys, finding each member of one object in the other is
        // enough, with no check in reverse. Each lookup is a scan, so the cost grows with the
        // square of the member count.
        if (x.size() != y.size()) {
            return false;
        }
        for (const auto& [key, v] : x) {
            const Json* other = b.Find(key);
            if (!other || !(*other == v)) {
                return false;
            }
        }
        return true;
    }
    // Int and Double do not get this far, since two numbers are settled above.
    default:
        return false;
    }
}

} // namespace engine
