#pragma once

#include "engine/base/Json.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "scene/ContentError.h"
#include "state/AnimalKind.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoo {

// A value of a content file together with where it stands, so every accessor can fail with a
// message naming the file and the field. Nodes share the parsed document.
class ContentNode {
public:
    // Reads and parses `folder/name`; throws ContentError naming the file.
    static ContentNode Load(const std::filesystem::path& folder, const std::string& name);
    static ContentNode FromText(std::string_view text, std::string file);

    const std::string& Path() const { return path; }
    // "content/islands.json: islands[0]", the way errors begin.
    std::string Where() const { return path.empty() ? file : file + ": " + path; }
    const engine::Json& Value() const { return *value; }

    ContentNode operator[](std::string_view key) const;
    ContentNode At(std::size_t index) const;
    std::optional<ContentNode> Optional(std::string_view key) const;
    bool Has(std::string_view key) const { return value->Find(key) != nullptr; }
    std::size_t Size() const;
    // The keys of an object in document order.
    std::vector<std::string> Keys() const;

    std::string String() const;
    int Int() const;
    float Float() const;
    bool Bool() const;
    engine::Vector2 Vector2() const;
    engine::Vector3 Vector3() const;
    engine::Color Color() const;
    zoo::AnimalKind Kind() const;

    // A number strictly between `low` and `high`, for values the engine accepts only in a range.
    float Between(float low, float high) const;

    // Optional fields with a default.
    std::string String(std::string_view key, std::string fallback) const;
    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    float Between(std::string_view key, float fallback, float low, float high) const;
    float AtLeast(std::string_view key, float fallback, float low) const;

    [[noreturn]] void Fail(const std::string& problem) const;

private:
    ContentNode(std::shared_ptr<const engine::Json> document, const engine::Json* value, std::string file,
                std::string path);

    std::shared_ptr<const engine::Json> document;
    const engine::Json* value;
    std::string file;
    std::string path;
};

} // namespace zoo
