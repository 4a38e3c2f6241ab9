#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <string_view>

namespace engine {
class GameObject;
} // namespace engine

namespace zoo {

class Animal;

// Places a copy of an animal's reward model under its own object on the "AnimalRenderTexture" layer,
// which a scene camera renders into the texture the popups show. One per scene.
class AnimalRenderer : public engine::Component {
public:
    static constexpr std::string_view LayerName = "AnimalRenderTexture";

    // The renderer, set when it is created; reads empty before and once it is destroyed.
    static inline engine::Ref<AnimalRenderer> instance;

    // instance.Render(animal.RewardPrefab()); a warning and nothing else while there is no renderer.
    static void RenderAnimal(const Animal& animal);
    // True while the renderer holds a model copy.
    static bool IsRendering();
    // The layer of the object and of every descendant, inactive ones included.
    static void SetLayerRecursively(engine::GameObject& object, int layer);

    // Replaces the model copy with a copy of the template (keeping the template's own local placement)
    // on the render layer.
    void Render(const engine::Template& prefab);

    engine::GameObject* CurrentPrefab() const { return currentPrefab.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::GameObject> currentPrefab;
};

} // namespace zoo
