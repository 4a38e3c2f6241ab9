/*
 * Wraps a parsed JSON value with its file name and field path, so that a failed check throws a
 * ContentError pointing at the exact field. Load reads a file and hands its text to FromText,
 * which makes the root node; indexing then makes child nodes that share the document and extend
 * the path. The accessors without a key check the value's type before converting it. Those with a
 * key and a fallback go through Optional first, then use the same checks on whatever is there.
 */
#include "scene/ContentNode.h"

#include "engine/base/AtomicFile.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace zoo {

namespace {
// Streams drop trailing zeros, so a limit of 0.5 reads "0.5" in a message where std::to_string
// would give "0.500000".
std::string Number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

// `value` points into `document`; holding the shared pointer is what keeps it valid, even after
// the root node is gone.
ContentNode::ContentNode(std::shared_ptr<const engine::Json> document, const engine::Json* value,
                         std::string file, std::string path)
    : document(std::move(document)), value(value), file(std::move(file)), path(std::move(path)) {}

ContentNode ContentNode::Load(const std::filesystem::path& folder, const std::string& name) {
    const std::string file = "content/" + name;
    std::string text;
    try {
        text = engine::ReadWholeFile(folder / name);
    } catch (const std::exception& e) {
        throw ContentError(file + ": " + e.what());
    }
    return FromText(text, file);
}

ContentNode ContentNode::FromText(std::string_view text, std::string file) {
    try {
        auto document = std::make_shared<const engine::Json>(engine::Json::Parse(text));
        // The raw pointer is taken before `document` is moved, because the move leaves that
        // pointer empty and the order of the arguments below is not fixed.
        const engine::Json* root = document.get();
        return ContentNode(std::move(document), root, std::move(file), "");
    } catch (const engine::JsonError& e) {
        throw ContentError(file + ": " + e.what());
    }
}

void ContentNode::Fail(const std::string& problem) const {
    throw ContentError(Where() + ": " + problem);
}

ContentNode ContentNode::operator[](std::string_view key) const {
    if (!value->IsObject()) {
        Fail("expected an object");
    }
    const engine::Json* member = value->Find(key);
    // Below the root, "islands[0]" and "name" give "islands[0].name"; at the root the key stands
    // alone, without a leading dot.
    const std::string memberPath = path.empty() ? std::string(key) : path + "." + std::string(key);
    if (!member) {
        // This temporary node exists only to put the absent member's path into the message; the
        // value it carries is the parent's.
        ContentNode(document, value, file, memberPath).Fail("missing");
    }
    return ContentNode(document, member, file, memberPath);
}

std::optional<ContentNode> ContentNode::Optional(std::string_view key) const {
    // A null member counts as absent, and so does any key asked of something that is not an
    // object. operator[] differs: it fails on both a missing key and a non-object, but returns a
    // node for a null.
    if (!value->IsObject() || !value->Find(key) || value->Find(key)->IsNull()) {
        return std::nullopt;
    }
    return (*this)[key];
}

ContentNode ContentNode::At(std::size_t index) const {
    if (!value->IsArray()) {
        Fail("expected an array");
    }
    // The message carries the array's own path, since the element has none: "islands: has no
    // element 3".
    if (index >= value->Size()) {
        Fail("has no element " + std::to_string(index));
    }
    return ContentNode(document, &value->AsArray()[index], file, path + "[" + std::to_string(index) + "]");
}

std::size_t ContentNode::Size() const {
    if (!value->IsArray() && !value->IsObject()) {
        Fail("expected an array");
    }
    return value->Size();
}

std::vector<std::string> ContentNode::Keys() const {
    if (!value->IsObject()) {
        Fail("expected an object");
    }
    std::vector<std::string> keys;
    for (const auto& member : value->AsObject()) {
        keys.push_back(member.first);
    }
    return keys;
}

std::string ContentNode::String() const {
    if (!value->IsString()) {
        Fail("expected a string");
    }
    return value->AsString();
}

int ContentNode::Int() const {
    // IsInt comes first because the range tests read AsInt. A value such as 3000000000 fails here
    // rather than being cut down by the cast.
    if (!value->IsInt() || value->AsInt() < std::numeric_limits<int>::min() ||
        value->AsInt() > std::numeric_limits<int>::max()) {
        Fail("expected a whole number");
    }
    return static_cast<int>(value->AsInt());
}

float ContentNode::Float() const {
    if (!value->IsNumber() || !std::isfinite(value->AsDouble())) {
        Fail("expected a number");
    }
    // A double past the float's range would turn into infinity in play.
    if (std::abs(value->AsDouble()) > std::numeric_limits<float>::max()) {
        Fail("expected a number between -3.4e38 and 3.4e38");
    }
    return static_cast<float>(value->AsDouble());
}

float ContentNode::Between(float low, float high) const {
    const float number = Float();
    // Both ends are excluded: between 0 and 1, neither 0 nor 1 passes.
    if (!(number > low && number < high)) {
        Fail("expected a number above " + Number(low) + " and below " + Number(high));
    }
    return number;
}

bool ContentNode::Bool() const {
    if (!value->IsBool()) {
        Fail("expected true or false");
    }
    return value->AsBool();
}

engine::Vector2 ContentNode::Vector2() const {
    // With the length settled here, At cannot run past the end, and a bad entry is reported under
    // its own index, such as "[1]".
    if (!value->IsArray() || value->Size() != 2) {
        Fail("expected two numbers [x, y]");
    }
    return {At(0).Float(), At(1).Float()};
}

engine::Vector3 ContentNode::Vector3() const {
    if (!value->IsArray() || value->Size() != 3) {
        Fail("expected three numbers [x, y, z]");
    }
    return {At(0).Float(), At(1).Float(), At(2).Float()};
}

engine::Color ContentNode::Color() const {
    // Fractions keep a colour that no byte value gives exactly, such as a fog a shade off white.
    if (value->IsArray() && (Size() == 3 || Size() == 4)) {
        // Alpha starts at 1, so a colour of three fractions comes out opaque. An array of any
        // other length skips this branch and fails the string check below.
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < Size(); ++i) {
            channels[i] = At(i).Float();
            if (!(channels[i] >= 0 && channels[i] <= 1)) {
                At(i).Fail("expected a fraction from 0 to 1");
            }
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    if (!value->IsString()) {
        Fail("expected a colour like #RRGGBB, or [r, g, b] or [r, g, b, a] in fractions");
    }
    const auto color = engine::Color::FromHex(value->AsString());
    if (!color) {
        Fail("expected a colour like #RRGGBB or #RRGGBBAA, found \"" + value->AsString() + "\"");
    }
    return *color;
}

zoo::AnimalKind ContentNode::Kind() const {
    // String() has already failed on a non-string, so AsString in the message below reads a real
    // string.
    const auto kind = ParseAnimalKind(String());
    if (!kind) {
        Fail("unknown species \"" + value->AsString() + "\"");
    }
    return *kind;
}

std::string ContentNode::String(std::string_view key, std::string fallback) const {
    const auto node = Optional(key);
    return node ? node->String() : fallback;
}

float ContentNode::Float(std::string_view key, float fallback) const {
    const auto node = Optional(key);
    return node ? node->Float() : fallback;
}

int ContentNode::Int(std::string_view key, int fallback) const {
    const auto node = Optional(key);
    return node ? node->Int() : fallback;
}

float ContentNode::Between(std::string_view key, float fallback, float low, float high) const {
    const auto node = Optional(key);
    return node ? node->Between(low, high) : fallback;
}

float ContentNode::AtLeast(std::string_view key, float fallback, float low) const {
    // Only a number present in the file is tested; the fallback is returned as it is. With a
    // fallback of -1 and a low of 0, a missing field gives -1 while a written -1 fails. The limit
    // itself is accepted, unlike in Between, whose keyed form also leaves its fallback unchecked.
    const auto node = Optional(key);
    const float number = node ? node->Float() : fallback;
    if (node && !(number >= low)) {
        node->Fail("expected a number of at least " + Number(low));
    }
    return number;
}

bool ContentNode::Bool(std::string_view key, bool fallback) const {
    const auto node = Optional(key);
    return node ? node->Bool() : fallback;
}

} // namespace zoo
