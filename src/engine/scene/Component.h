#pragma once

#include "engine/scene/Coroutine.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

// The engine hooks a component overrides. Scene dispatches only the per-frame hooks a class
// actually overrides, so an empty component costs nothing per frame.
enum HookBit : std::uint32_t {
    HookFixedUpdate = 1u << 0,
    HookUpdate = 1u << 1,
    HookLateUpdate = 1u << 2,
    HookApplicationPause = 1u << 3,
    HookApplicationFocus = 1u << 4,
};

// Base of every scene component. The engine calls, in this order:
//   Awake      when the component is created and its object is active (or first becomes active);
//              while a scene or a template is being built, after the whole tree exists
//   OnEnable   after Awake, and whenever it becomes active and enabled again
//   Start      once, before its first FixedUpdate/Update, at the start of the next frame
//   FixedUpdate, Update, LateUpdate   per frame (see Scene::Step)
//   OnDisable  when it stops being active and enabled (SetActive(false), disabling, destruction)
//   OnDestroy  when it is destroyed at the end of the frame (or with its scene)
// Overrides must be public so the scene can see which hooks a class uses.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // Components of lower order run first in every per-frame phase (FixedUpdate, Update, LateUpdate);
    // equal orders run in creation order. Awake and Start always follow creation order.
    virtual int ExecutionOrder() const { return 0; }
    // For a component with Update or LateUpdate that changes things by itself as game time passes:
    // the game seconds until its next such change (0: every frame), or nullopt when it waits for
    // nothing. The window rests until the soonest of these while the picture is still.
    virtual std::optional<double> SecondsToNextChange() const { return std::nullopt; }

    GameObject& GetGameObject() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner = nullptr;
    std::uint32_t hooks = 0;
    std::uint64_t creationIndex = 0;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false; // OnEnable ran and no OnDisable since
    bool destroyRequested = false;
};

} // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {

template <class T> T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner->GetComponentsInChildren<T>(includeInactive);
}

} // namespace engine

#include "engine/scene/Transform.h"
