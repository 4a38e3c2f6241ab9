/*
 * Runs the life cycle of a scene's objects and drives each frame. New components pass from
 * Register through Wake and Enable into a start queue. Step then runs the input event, pending
 * Starts, fixed steps, Update, coroutines, LateUpdate and the after-update event in that order.
 * Destroy only marks and queues; the memory is freed in FlushDestroyed, which Step calls last.
 * Component hooks are called through Guarded and may change the scene, so the loops mostly work on
 * copies or swapped-out queues.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

namespace {
// Live scenes in the order they were made; the newest is the active one.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}

void InsertOrdered(std::vector<Component*>& list, Component* c) {
    // Equal orders keep creation order: a new component goes after every existing one of its order.
    auto pos = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
        // Entries of destroyed components are null until Compact runs, so b is tested before use.
        return b && a->ExecutionOrder() < b->ExecutionOrder();
    });
    list.insert(pos, c);
}

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        CollectSubtree(root.ChildAt(i), out);
    }
}
} // namespace

// The Time values are shared by the whole program, so a new scene sets them back to zero; an older
// scene writes its own again at its next Step.
Scene::Scene() {
    LiveScenes().push_back(this);
    Time::time = 0;
    Time::frameCount = 0;
    Time::deltaTime = 0;
    Time::frameDeltaTime = 0;
    Time::smoothDeltaTime = 0;
}

Scene::~Scene() {
    coroutines.StopAll();
    for (GameObject* root : RootObjects()) {
        if (!root->destroyRequested) {
            Destroy(*root);
        }
    }
    // Runs the OnDisable and OnDestroy hooks while this scene is still listed as live; the clear
    // then frees anything the bounded flush left over.
    FlushDestroyed();
    objects.clear();
    std::erase(LiveScenes(), this);
}

Scene* Scene::Active() {
    return LiveScenes().empty() ? nullptr : LiveScenes().back();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    objects.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject& object = *objects.back();
    auto transform = std::make_unique<Transform>();
    object.transform = transform.get();
    object.components.push_back(std::move(transform));
    if (parent) {
        // Linked before Register, since Wake asks whether the ancestors are active.
        object.transform->parent = parent;
        parent->children.push_back(object.transform);
    }
    object.Register(*object.transform, 0);
    return object;
}

GameObject& Scene::Instantiate(const Template& source, Transform* parent) {
    BuildScope scope(*this);
    GameObject& root = CreateGameObject(source.Name(), parent);
    if (source.IsValid()) {
        source.Build(root);
    }
    return root;
}

// Keeps a failing hook from stopping the frame: the error is logged with the object's name and the
// caller goes on. Only std::exception and its subclasses are caught.
template <class F> void Scene::Guarded(Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string(hook) + " of \"" + c.GetGameObject().Name() + "\" failed: " + e.what());
    }
}

void Scene::Register(Component& component, std::uint32_t hooks) {
    component.hooks = hooks;
    component.creationIndex = nextCreationIndex++;
    if (hooks & HookFixedUpdate) {
        InsertOrdered(fixedUpdates, &component);
    }
    if (hooks & HookUpdate) {
        InsertOrdered(updates, &component);
    }
    if (hooks & HookLateUpdate) {
        InsertOrdered(lateUpdates, &component);
    }
    if (hooks & HookApplicationPause) {
        InsertOrdered(pauseListeners, &component);
    }
    if (hooks & HookApplicationFocus) {
        InsertOrdered(focusListeners, &component);
    }
    // During a build the component only queues, so its Awake runs once the whole tree stands;
    // outside one it is woken right here.
    if (buildDepth > 0) {
        pendingWake.push_back(&component);
    } else {
        Wake(component);
    }
}

void Scene::EndBuild() {
    // Builds can nest, and just the outermost end wakes the queue: an inner end lowers the depth
    // from 2 to 1 and returns.
    if (--buildDepth > 0) {
        return;
    }
    std::vector<Component*> waking;
    waking.swap(pendingWake);
    for (Component* c : waking) {
        if (!c->destroyRequested) {
            Wake(*c);
        }
    }
}

// A component under an inactive object stays unawoken, and OnActivityChanged tries again when the
// object is switched on. The flag is set before the call so that an Awake which toggles its own
// object cannot run twice.
void Scene::Wake(Component& c) {
    if (c.awoken || !c.owner->ActiveInHierarchy()) {
        return;
    }
    c.awoken = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
    if (c.enabled && c.owner->ActiveInHierarchy() && !c.destroyRequested) {
        Enable(c);
    }
}

void Scene::Enable(Component& c) {
    if (c.enabledCalled) {
        return;
    }
    c.enabledCalled = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started && std::find(pendingStart.begin(), pendingStart.end(), &c) == pendingStart.end()) {
        pendingStart.push_back(&c);
    }
}

void Scene::Disable(Component& c) {
    if (!c.enabledCalled) {
        return;
    }
    c.enabledCalled = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::OnActivityChanged(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* object : subtree) {
        const bool active = object->ActiveInHierarchy();
        // Goes by index and reads the size anew, since a hook may add components and make the
        // vector reallocate.
        for (std::size_t i = 0; i < object->components.size(); ++i) {
            Component& c = *object->components[i];
            if (c.destroyRequested) {
                continue;
            }
            if (active) {
                if (!c.awoken) {
                    if (buildDepth == 0) {
                        Wake(c);
                    }
                } else if (c.enabled) {
                    Enable(c);
                }
            } else {
                Disable(c);
                // Sequences end when their object is switched off.
                coroutines.StopAllOf(&c);
            }
        }
    }
}

void Scene::RunStarts() {
    // Components created by a Start are started in the same pass.
    for (int pass = 0; pass < 64 && !pendingStart.empty(); ++pass) {
        std::vector<Component*> starting;
        starting.swap(pendingStart);
        for (Component* c : starting) {
            if (c->started || c->destroyRequested) {
                continue;
            }
            if (!c->IsActiveAndEnabled()) {
                continue; // queued again when it is enabled
            }
            c->started = true;
            Guarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

void Scene::RunPhase(std::uint32_t hook) {
    std::vector<Component*>& list = hook == HookFixedUpdate ? fixedUpdates
                                    : hook == HookUpdate    ? updates
                                                            : lateUpdates;
    // Components registered meanwhile are inserted into `list`; they have not started, so
    // iterating a copy of the current entries keeps the order stable.
    const std::vector<Component*> current = list;
    for (Component* c : current) {
        if (!c || !c->started || c->destroyRequested || !c->IsActiveAndEnabled()) {
            continue;
        }
        switch (hook) {
        case HookFixedUpdate:
            Guarded(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
            break;
        case HookUpdate:
            Guarded(*c, "Update", [&] { c->Update(); });
            break;
        default:
            Guarded(*c, "LateUpdate", [&] { c->LateUpdate(); });
            break;
        }
    }
}

// Takes the smallest wait among the sequences and the active components with Update or LateUpdate.
// With game time 12, a sequence waking at 12.5 gives 0.5, and a component that answers 0.2 brings
// it to 0.2; a time already past counts as 0.
std::optional<double> Scene::SecondsToNextTimedChange() const {
    std::optional<double> soonest;
    auto consider = [&](std::optional<double> seconds) {
        if (seconds && (!soonest || *seconds < *soonest)) {
            soonest = std::max(0.0, *seconds);
        }
    };
    if (const auto wake = coroutines.NextWakeTime()) {
        consider(*wake - gameTime);
    }
    for (const auto* list : {&updates, &lateUpdates}) {
        for (const Component* component : *list) {
            if (component && component->IsActiveAndEnabled()) {
                consider(component->SecondsToNextChange());
            }
        }
    }
    return soonest;
}

void Scene::Step(double frameSeconds) {
    if (frameSeconds < 0) {
        frameSeconds = 0;
    }
    ++frameCount;
    gameTime += frameSeconds;
    // A running average that moves a fifth of the way to each new frame: from 0.016, a frame of
    // 0.026 gives 0.0128 + 0.0052 = 0.018. The first frame sets it outright.
    smoothDelta = frameCount == 1 ? frameSeconds : smoothDelta * 0.8 + frameSeconds * 0.2;
    Time::frameCount = frameCount;
    Time::time = gameTime;
    Time::frameDeltaTime = static_cast<float>(frameSeconds);
    Time::smoothDeltaTime = static_cast<float>(smoothDelta);
    Time::deltaTime = static_cast<float>(frameSeconds);

    try {
        BeforeFrame.Raise();
    } catch (const std::exception& e) {
        Log::Error(std::string("Input handling failed: ") + e.what());
    }
    // Comes before the phases, so a component is started before its first Update; one created
    // during Update waits for the next frame.
    RunStarts();

    const double fixedStep = Time::fixedDeltaTime;
    fixedAccumulator += frameSeconds;
    int steps = 0;
    // Time left over carries to later frames: with a step of 0.02, a frame of 0.05 runs two steps
    // and keeps 0.01. The small tolerance makes up for rounding when the sum lands just below a
    // full step.
    while (fixedAccumulator + 1e-9 >= fixedStep && steps < MaxFixedStepsPerFrame) {
        Time::deltaTime = static_cast<float>(fixedStep);
        RunPhase(HookFixedUpdate);
        fixedAccumulator -= fixedStep;
        ++steps;
    }
    if (steps == MaxFixedStepsPerFrame) {
        // A long stall (a debugger, a suspended laptop) must not be replayed step by step.
        fixedAccumulator = std::min(fixedAccumulator, fixedStep);
    }
    Time::deltaTime = static_cast<float>(frameSeconds);

    RunPhase(HookUpdate);
    coroutines.Resume(gameTime, frameCount);
    RunPhase(HookLateUpdate);
    try {
        AfterLateUpdate.Raise();
    } catch (const std::exception& e) {
        Log::Error(std::string("Camera update failed: ") + e.what());
    }
    FlushDestroyed();
}

void Scene::SendApplicationPause(bool paused) {
    const std::vector<Component*> current = pauseListeners;
    for (Component* c : current) {
        if (c && !c->destroyRequested && c->IsActiveAndEnabled()) {
            Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void Scene::SendApplicationFocus(bool focused) {
    const std::vector<Component*> current = focusListeners;
    for (Component* c : current) {
        if (c && !c->destroyRequested && c->IsActiveAndEnabled()) {
            Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
        }
    }
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyRequested) {
        return;
    }
    // Marks the whole subtree but queues only its top. A later request for a child of it then
    // returns early, so nothing is queued twice.
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        o->destroyRequested = true;
    }
    destroyQueue.push_back(&object);
}

void Scene::Destroy(Component& component) {
    // An object cannot be without its Transform, so destroying that takes the whole object.
    if (&component == component.owner->transform) {
        Destroy(*component.owner);
        return;
    }
    if (component.destroyRequested) {
        return;
    }
    component.destroyRequested = true;
    componentDestroyQueue.push_back(&component);
}

void Scene::FlushDestroyed() {
    for (int pass = 0; pass < 64 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++pass) {
        // Swapping the queues out lets hooks ask for more destruction, which the next pass
        // handles. Components come first because they read their owner, which must still exist;
        // those of an object marked for destruction are left to DestroyNow.
        std::vector<Component*> components;
        components.swap(componentDestroyQueue);
        for (Component* c : components) {
            if (!c->owner->destroyRequested) {
                DestroyComponentNow(*c);
            }
        }
        std::vector<GameObject*> roots;
        roots.swap(destroyQueue);
        for (GameObject* root : roots) {
            DestroyNow(*root);
        }
    }
    Compact();
}

// Clears the component out of the hook lists and the wake and start queues. These hold raw
// pointers, so this must run before the component is freed.
void Scene::Unregister(Component& c) {
    for (auto* list : {&fixedUpdates, &updates, &lateUpdates, &pauseListeners, &focusListeners}) {
        for (Component*& entry : *list) {
            if (entry == &c) {
                entry = nullptr;
                needsCompact = true;
            }
        }
    }
    std::erase(pendingStart, &c);
    std::erase(pendingWake, &c);
    coroutines.StopAllOf(&c);
}

void Scene::DestroyComponentNow(Component& c) {
    c.destroyRequested = true;
    Disable(c);
    if (c.awoken) {
        Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    Unregister(c);
    auto& list = c.owner->components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

// Works in passes over the subtree: the OnDisable calls, then the OnDestroy calls, then the
// freeing. An OnDestroy can thus still reach the other objects of the subtree.
void Scene::DestroyNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        o->destroyRequested = true;
        for (auto& c : o->components) {
            c->destroyRequested = true;
            Disable(*c);
        }
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components) {
            if (c->awoken) {
                Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
            Unregister(*c);
        }
    }
    // Done while the Transform still exists, or a parent would keep a dangling pointer to it among
    // its children.
    root.transform->DetachFromParent();
    std::erase_if(objects, [&](const std::unique_ptr<GameObject>& o) {
        return std::find(subtree.begin(), subtree.end(), o.get()) != subtree.end();
    });
}

void Scene::Compact() {
    if (!needsCompact) {
        return;
    }
    for (auto* list : {&fixedUpdates, &updates, &lateUpdates, &pauseListeners, &focusListeners}) {
        std::erase(*list, nullptr);
    }
    needsCompact = false;
}

// Splits at the first slash: World/Lamp looks for a root World and then Lamp below it. The first
// root of that name not marked for destruction decides; if the rest is missing there, other roots
// of the same name are not tried.
GameObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : objects) {
        if (!o->ParentObject() && !o->destroyRequested && o->Name() == rootName) {
            if (slash == std::string_view::npos) {
                return o.get();
            }
            Transform* t = o->transform->Find(path.substr(slash + 1));
            return t ? &t->GetGameObject() : nullptr;
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects) {
        if (!o->ParentObject()) {
            roots.push_back(o.get());
        }
    }
    return roots;
}

} // namespace engine
