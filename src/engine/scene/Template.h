#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

class GameObject;

// A template ("prefab"): a named function that builds an object tree under a fresh root.
// Scene::Instantiate runs it; the root keeps the local placement the builder gives it.
class Template {
public:
    using Builder = std::function<void(GameObject& root)>;

    Template() = default;
    Template(std::string name, Builder builder) : name(std::move(name)), builder(std::move(builder)) {}

    const std::string& Name() const { return name; }
    bool IsValid() const { return static_cast<bool>(builder); }
    void Build(GameObject& root) const { builder(root); }

private:
    std::string name;
    Builder builder;
};

} // namespace engine
