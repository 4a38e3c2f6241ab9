#pragma once

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "scene/ContentNode.h"
#include "scene/GameScene.h"
#include "scene/ModelRecipe.h"
#include "scene/UiLayout.h"
#include "state/Animal.h"
#include "state/AnimalKind.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Button;
class Camera;
class Canvas;
class GameObject;
class PopupCatalogue;
class Transform;
class VirtualCamera;
} // namespace engine

namespace zoo {

class EnclosureView;
class IslandView;

// One species as the content describes it: the descriptor the game holds, and what the scene builds
// its figures from.
struct Species {
    Animal descriptor;
    ModelRecipe model;
    int clips = 9;
    float height = 1;
};

// Every content file of the scene, read and checked before anything is built.
struct SceneContent {
    ContentNode animals;
    ContentNode islands;
    ContentNode dialogue;
    ContentNode offers;
    ContentNode ui;
    ContentNode popups;
    ContentNode models;
    // The portrait reference resolution and the layouts' portrait placements (ui-portrait.json).
    ContentNode uiPortrait;
    std::map<AnimalKind, Species> species;

    // The portrait placements of a layout of ui.json or of a popup's layout, when the portrait file
    // gives any (the offer wall's entry has its own, "offerEntry").
    std::optional<ContentNode> PortraitOf(std::string_view layout) const;
    std::optional<ContentNode> PortraitOfPopup(std::string_view popup) const;
    // Throws ContentError for a portrait placement of an object its layout lacks. Run once the scene is
    // built, so that a control the game needs is named first when it is missing.
    void CheckPortraitPaths() const;

    // Throws ContentError naming the file and field.
    static SceneContent Load(const std::filesystem::path& folder);
};

// The scene while it is being assembled: the content, the services, and what one builder leaves
// for the next (the cameras the focus steers, the views the controller joins). The builders run in
// the order of GameScene's constructor, inside one build scope.
struct SceneAssembly {
    SceneAssembly(engine::Scene& scene, SceneContent content, const SceneServices& services)
        : scene(scene), content(std::move(content)), services(services) {}

    engine::Scene& scene;
    SceneContent content;
    SceneServices services;

    std::vector<std::unique_ptr<engine::RenderTexture>> textures;
    UiLayout::TextureTable textureTable;

    // World and cameras.
    engine::Camera* mainCamera = nullptr;
    engine::VirtualCamera* overviewCamera = nullptr;
    engine::Animator* cloudAnimator = nullptr;
    // Islands and their enclosures, in layout order.
    std::vector<engine::Ref<IslandView>> islandViews;
    std::vector<engine::VirtualCamera*> islandCameras;
    std::map<AnimalKind, EnclosureView*> enclosures;
    // The box stage's turntable, which holds the opened box's model.
    engine::Transform* boxStageParent = nullptr;
    // The box stage's animator: bool "Shown" pops the gift box open.
    engine::Animator* boxStageAnimator = nullptr;
    // Canvases.
    std::vector<engine::Canvas*> canvases;
    engine::Animator* boxAnimator = nullptr;
    engine::GameObject* raycasterBlocker = nullptr;
    engine::PopupCatalogue* catalogue = nullptr;
    // The controls scripted play taps by name.
    std::map<std::string, engine::Ref<engine::Button>, std::less<>> buttons;

    engine::RenderTexture& Texture(const std::string& name, int width, int height);
    // A screen canvas of the given sort order, scaled from the content's reference resolution.
    engine::GameObject& Canvas(const std::string& name, int order);
    // The named layout of ui.json built under `parent`.
    engine::GameObject& Layout(const std::string& name, engine::GameObject& parent);
};

// The builders, by area, in the order the scene is assembled.
void BuildWorld(SceneAssembly& assembly);
void BuildIslands(SceneAssembly& assembly);
void BuildBoxStage(SceneAssembly& assembly);
void BuildCanvases(SceneAssembly& assembly);
void BuildPopups(SceneAssembly& assembly);
void BuildOverlays(SceneAssembly& assembly);
// Called by BuildOverlays, between the popups and the rewarded video.
void BuildNotices(SceneAssembly& assembly);
void BuildManagers(SceneAssembly& assembly);

} // namespace zoo
