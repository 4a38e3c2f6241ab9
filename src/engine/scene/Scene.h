#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Owns the objects of one running scene and drives their lifecycle.
//
// One frame (Step):
//   BeforeFrame (input) -> pending Start -> FixedUpdate x N (0.02 s steps accumulated from the
//   frame time, at most MaxFixedStepsPerFrame) -> Update -> timed sequences -> LateUpdate ->
//   AfterLateUpdate -> destruction of what was destroyed.
// A hook that throws ends that call only: the error is logged and the frame goes on.
// While a build scope is open (BuildScope, Instantiate) Awake/OnEnable are held back and then run
// in creation order, so every Awake of a tree runs after the whole tree exists.
class Scene {
public:
    static constexpr int MaxFixedStepsPerFrame = 10;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The newest scene that is still alive; game code that has to create objects
    // from a static context uses it.
    static Scene* Active();

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
    // Takes effect at the end of the frame (or at once when no frame is running and Flush is called).
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void FlushDestroyed();

    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // A root object by name, or a path "root/child/...".
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> RootObjects() const;
    std::size_t ObjectCount() const { return objects.size(); }

    void Step(double frameSeconds);
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    CoroutineScheduler& Coroutines() { return coroutines; }
    // Game seconds until something in the scene is due to change by itself: a timed sequence resumes
    // or a component reports one (Component::SecondsToNextChange); 0 when that is the next frame,
    // nullopt when nothing waits for time. Input and the clock of the world may change it sooner.
    std::optional<double> SecondsToNextTimedChange() const;
    double GameTime() const { return gameTime; }
    std::int64_t FrameCount() const { return frameCount; }

    // Raised first in every frame: the input phase.
    Event<> BeforeFrame;
    // Raised after every LateUpdate of the frame, before destruction: cameras settle here.
    Event<> AfterLateUpdate;

    class BuildScope {
    public:
        explicit BuildScope(Scene& scene) : scene(scene) { ++scene.buildDepth; }
        ~BuildScope() { scene.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene;
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(Component& component, std::uint32_t hooks);
    void EndBuild();
    void Wake(Component& component);
    void Enable(Component& component);
    void Disable(Component& component);
    void OnActivityChanged(GameObject& root);
    void RunStarts();
    void RunPhase(std::uint32_t hook);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void Unregister(Component& component);
    void Compact();
    template <class F> void Guarded(Component& c, const char* hook, F&& call);

    std::vector<std::unique_ptr<GameObject>> objects;
    // Per-hook dispatch lists, ordered by (ExecutionOrder, creation); destroyed entries become null.
    std::vector<Component*> fixedUpdates, updates, lateUpdates, pauseListeners, focusListeners;
    std::vector<Component*> pendingWake;
    std::vector<Component*> pendingStart;
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    CoroutineScheduler coroutines;
    std::uint64_t nextCreationIndex = 1;
    int buildDepth = 0;
    bool needsCompact = false;
    double fixedAccumulator = 0;
    double gameTime = 0;
    double smoothDelta = 0;
    std::int64_t frameCount = 0;
};

template <class T> T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& object : objects) {
        if (object->IsDestroyRequested() || (!includeInactive && !object->ActiveInHierarchy())) {
            continue;
        }
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& object : objects) {
        if (object->IsDestroyRequested() || (!includeInactive && !object->ActiveInHierarchy())) {
            continue;
        }
        for (T* found : object->GetComponents<T>()) {
            out.push_back(found);
        }
    }
    return out;
}

} // namespace engine
