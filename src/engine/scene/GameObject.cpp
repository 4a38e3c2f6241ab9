/*
 * Implements an object's active state, hierarchy lookups and component registration, reading
 * parent and children through the Transform instead of keeping links of its own.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene(&scene), name(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first, the Transform (always the first component) last.
    while (components.size() > 1) {
        components.pop_back();
    }
    components.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->ParentObject()) {
        if (!o->activeSelf) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) {
        return;
    }
    // Under an inactive parent both readings are false, so the flag changes without the scene
    // being told.
    const bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    if (wasActive != ActiveInHierarchy()) {
        scene->OnActivityChanged(*this);
    }
}

std::size_t GameObject::ChildCount() const {
    return transform ? transform->ChildCount() : 0;
}

GameObject& GameObject::ChildAt(std::size_t index) const {
    return transform->GetChild(index).GetGameObject();
}

GameObject* GameObject::ParentObject() const {
    return transform && transform->Parent() ? &transform->Parent()->GetGameObject() : nullptr;
}

void GameObject::Register(Component& component, std::uint32_t hooks) {
    // The owner is set first, since the scene may run Awake before its Register returns.
    component.owner = this;
    scene->Register(component, hooks);
}

} // namespace engine
