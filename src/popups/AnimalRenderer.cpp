/*
 * Keeps at most one copy of an animal model under the renderer's own object. The static
 * RenderAnimal finds the renderer through the shared instance reference and passes it the animal's
 * reward prefab. Render then destroys the copy it held, instantiates the new one and puts its
 * whole tree on the render layer.
 */
#include "popups/AnimalRenderer.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "state/Animal.h"

namespace zoo {

void AnimalRenderer::Awake() {
    instance = this;
}

void AnimalRenderer::OnDestroy() {
    // Another renderer may have taken over instance since; only the one it still refers to clears
    // it.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

void AnimalRenderer::RenderAnimal(const Animal& animal) {
    if (!instance) {
        engine::Log::Warning("AnimalRenderer: no renderer in the scene, " + animal.Name() +
                             " is not rendered");
        return;
    }
    instance->Render(animal.RewardPrefab());
}

bool AnimalRenderer::IsRendering() {
    return instance && instance->currentPrefab;
}

void AnimalRenderer::SetLayerRecursively(engine::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (std::size_t i = 0, n = object.ChildCount(); i < n; ++i) {
        SetLayerRecursively(object.ChildAt(i), layer);
    }
}

void AnimalRenderer::Render(const engine::Template& prefab) {
    if (currentPrefab) {
        GetScene().Destroy(*currentPrefab);
        currentPrefab.Reset();
    }
    engine::GameObject& copy = GetScene().Instantiate(prefab, &GetTransform());
    currentPrefab = &copy;
    // Define returns the layer when the scene has defined it already.
    SetLayerRecursively(copy, engine::Layers::Define(LayerName));
}

} // namespace zoo
