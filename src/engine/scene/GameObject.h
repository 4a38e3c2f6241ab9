/*
 * Holds a scene object's state and its component storage, with the templates that add and look up
 * components by type. AddComponent builds the component, stores it and registers it with a bit set
 * of the hooks its type overrides, so the scene lists it only for the frame and application hooks
 * it uses. The lookups scan the component lists and move through the hierarchy by way of the
 * Transform. They skip components already marked for destruction, which stay in the list until the
 * scene flushes them.
 */
#pragma once

#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Scene;
class Transform;

// A named object of a scene: an active flag, a render layer, a Transform and components.
// Created through Scene::CreateGameObject or Scene::Instantiate; owned by the scene.
class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    // Runs OnEnable / OnDisable (and a pending Awake) on the subtree whose activity changes.
    void SetActive(bool value);

    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    // Valid once Scene::CreateGameObject has attached the Transform, which it does before handing
    // the object out.
    Transform& GetTransform() const { return *transform; }
    Scene& GetScene() const { return *scene; }
    bool IsDestroyRequested() const { return destroyRequested; }

    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    // Depth-first, this object first; inactive objects only with includeInactive.
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    std::size_t ChildCount() const;
    GameObject& ChildAt(std::size_t index) const;
    GameObject* ParentObject() const;

private:
    friend class Scene;
    friend class Component;
    GameObject(Scene& scene, std::string name);

    template <class T> static std::uint32_t HooksOf();
    void Register(Component& component, std::uint32_t hooks);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* scene;
    std::string name;
    bool activeSelf = true;
    // Set at once by Scene::Destroy, while the object itself lives on until the scene's next
    // flush.
    bool destroyRequested = false;
    int layer = 0;
    // Points at the first entry of components, which owns it; null until Scene::CreateGameObject
    // sets it.
    Transform* transform = nullptr;
    std::vector<std::unique_ptr<Component>> components;
};

} // namespace engine

#include "engine/scene/Component.h"

namespace engine {

// Finds overrides at compile time: &T::Update has the type void (Component::*)() when T merely
// inherits it, but names the overriding class when T or a base in between declares it. The hook
// must be accessible here and not overloaded in T, or the expression does not compile.
template <class T> std::uint32_t GameObject::HooksOf() {
    using Hook = void (Component::*)();
    std::uint32_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) {
        hooks |= HookFixedUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) {
        hooks |= HookUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) {
        hooks |= HookLateUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) {
        hooks |= HookApplicationPause;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>) {
        hooks |= HookApplicationFocus;
    }
    return hooks;
}

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    // Stored before it is registered, since Register can run Awake at once and Awake may look up
    // its own object's components. The reference survives growth of the vector, which moves only
    // the owning pointers.
    components.push_back(std::move(component));
    Register(ref, HooksOf<T>());
    return ref;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components) {
        // The dynamic_cast lets T be a base class or an interface such as IAnimatable, not just
        // the exact class.
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyRequested) {
            return typed;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components) {
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyRequested) {
            out.push_back(typed);
        }
    }
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    // Tests just this object's own flag; the public callers have already checked the ancestors,
    // and the recursion cuts off each inactive branch here.
    if (!includeInactive && !activeSelf) {
        return;
    }
    for (const auto& c : components) {
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyRequested) {
            out.push_back(typed);
            if (firstOnly) {
                return;
            }
        }
    }
    for (std::size_t i = 0, n = ChildCount(); i < n; ++i) {
        ChildAt(i).CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) {
        return nullptr;
    }
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) {
        return out;
    }
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    // Starts with this object itself and ignores whether objects are active.
    for (const GameObject* o = this; o; o = o->ParentObject()) {
        if (T* found = o->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

} // namespace engine
