#include "scene/GameScene.h"

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/ApplicationPump.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CameraBrain.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/FeedbackEffect.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleEffect.h"
#include "engine/PointerRouter.h"
#include "engine/Popup.h"
#include "engine/PopupCatalogue.h"
#include "engine/ProgressBar.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"
#include "engine/SelectionCollider.h"
#include "engine/TextLabel.h"
#include "engine/TouchSelection.h"
#include "engine/TweenRunner.h"
#include "engine/VideoClip.h"
#include "engine/VideoPlayer.h"
#include "engine/VirtualCamera.h"
#include "engine/WorldPointer.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "platform/MemoryNotificationAdapter.h"
#include "popups/AnimalRenderer.h"
#include "popups/ComebackSoonPopUp.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/EnclosureCompletedView.h"
#include "popups/EnclosurePopUpHandler.h"
#include "popups/EnclosurePopUpView.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/FeedAnimalsView.h"
#include "popups/IslandCompleteView.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoBoxesView.h"
#include "popups/NoFoodPopUpHandler.h"
#include "popups/NoVideoPopUpHandler.h"
#include "scene/AdVideoOverlay.h"
#include "scene/ConsoleOverlay.h"
#include "scene/ContentNode.h"
#include "scene/ControllerLibrary.h"
#include "scene/LeaveControl.h"
#include "scene/ModelRecipe.h"
#include "scene/ScriptNumbers.h"
#include "scene/UiLayout.h"
#include "services/BoxesConsoleCommand.h"
#include "services/NotificationsManager.h"
#include "services/OfferView.h"
#include "services/OfferWallPopUpHandler.h"
#include "services/OfferWallView.h"
#include "services/RewardedVideoManager.h"
#include "services/VideoOfferDescriptor.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/BoxQueueView.h"
#include "views/BoxesRewardView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"
#include "views/HealthHUD.h"
#include "views/LookAtCamera.h"
#include "views/MapPointer.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <cstdlib>
#include <stdexcept>

#ifndef ZOO_SOURCE_CONTENT_DIR
#define ZOO_SOURCE_CONTENT_DIR ""
#endif

namespace zoo {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Far from the islands, so the world camera never sees them; their own cameras draw them into textures.
constexpr Vector3 BoxStagePosition{0, -400, 0};
constexpr Vector3 RendererPosition{0, -800, 0};

struct Species {
    Animal descriptor;
    ModelRecipe model;
    int clips = 9;
    float height = 1;
};

GameObject& Child(GameObject& parent, const std::string& name, Vector3 position = {}) {
    GameObject& child = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
    child.SetLayer(parent.Layer());
    child.GetTransform().SetLocalPosition(position);
    return child;
}

void Solid(GameObject& parent, const std::string& name, engine::PrimitiveShape shape, Vector3 position,
           Vector3 scale, Color color, Vector3 rotation = {}, int sortingOrder = 0) {
    GameObject& piece = Child(parent, name, position);
    piece.GetTransform().SetLocalScale(scale);
    piece.GetTransform().SetLocalRotation(Quaternion::Euler(rotation));
    auto& renderer = piece.AddComponent<engine::MeshRenderer>();
    renderer.SetShape(shape);
    renderer.SetColor(color);
    renderer.SetSortingOrder(sortingOrder);
}

void LookFrom(engine::Transform& camera, Vector3 position, Vector3 target) {
    camera.SetPosition(position);
    camera.LookRotation(target - position);
}

// A template whose objects take the layer of the parent they are made under, so a model made
// under the box stage or the picture renderer is drawn only by that stage's camera.
engine::Template LayeredTemplate(std::string name, std::function<void(GameObject&)> build) {
    return engine::Template(std::move(name), [build = std::move(build)](GameObject& root) {
        if (engine::Transform* parent = root.GetTransform().Parent()) {
            root.SetLayer(parent->GetGameObject().Layer());
        }
        build(root);
    });
}

engine::ParticleEmitterSettings FliesSettings() {
    engine::ParticleEmitterSettings s;
    s.RatePerSecond = 14;
    s.LifetimeMin = 0.8f;
    s.LifetimeMax = 1.4f;
    s.SpeedMin = 0.3f;
    s.SpeedMax = 0.8f;
    s.SpreadDegrees = 180;
    s.ShapeRadius = 0.6f;
    s.StartSize = 0.09f;
    s.EndSize = 0.06f;
    s.StartColor = Color::FromBytes(40, 40, 48);
    s.EndColor = Color::FromBytes(40, 40, 48, 0);
    return s;
}

engine::ParticleEmitterSettings HealSettings() {
    engine::ParticleEmitterSettings s;
    s.Duration = 1.0f;
    s.Looping = false;
    s.RatePerSecond = 0;
    s.Burst = 26;
    s.LifetimeMin = 0.6f;
    s.LifetimeMax = 1.1f;
    s.SpeedMin = 1.2f;
    s.SpeedMax = 2.2f;
    s.SpreadDegrees = 40;
    s.Gravity = -0.5f;
    s.StartSize = 0.18f;
    s.EndSize = 0.04f;
    s.StartColor = Color::FromBytes(120, 255, 160);
    s.EndColor = Color::FromBytes(255, 240, 120, 0);
    s.DeactivateWhenDone = true;
    return s;
}

std::shared_ptr<const engine::VideoClip> PreviewClip(const ContentNode& clip, const std::string& name) {
    const std::string style = clip["style"].String();
    const auto colors = clip["colors"];
    const Color a = colors.At(0).Color();
    const Color b = colors.At(1).Color();
    engine::VideoClip::PixelFunction pixel;
    if (style == "waves") {
        pixel = [a, b](float t, float u, float v) {
            const float wave = 0.5f + 0.5f * std::sin(u * 12.0f + t * 3.0f + std::sin(v * 6.0f + t));
            return Color::Lerp(a, b, wave * (1 - v * 0.4f));
        };
    } else if (style == "bubbles") {
        pixel = [a, b](float t, float u, float v) {
            const float x = std::fmod(u * 5.0f, 1.0f) - 0.5f;
            const float y = std::fmod(v * 3.0f + t * 0.5f, 1.0f) - 0.5f;
            return (x * x + y * y) < 0.07f ? b : a;
        };
    } else if (style == "stripes") {
        pixel = [a, b](float t, float u, float v) {
            return std::fmod(u * 6.0f + v * 2.0f - t * 1.5f + 10.0f, 1.0f) < 0.5f ? a : b;
        };
    } else {
        clip["style"].Fail("unknown clip style \"" + style + "\" (waves, bubbles or stripes)");
    }
    return std::make_shared<engine::VideoClip>(name, 96, 54, 15.0f, 4.0f, std::move(pixel));
}

} // namespace

struct GameScene::Built {
    std::filesystem::path content;
    SceneServices services;
    std::vector<std::unique_ptr<engine::RenderTexture>> textures;
    UiLayout::TextureTable table;
    std::map<AnimalKind, Species> species;
    std::vector<engine::Canvas*> canvases;
    engine::Camera* mainCamera = nullptr;
    std::map<AnimalKind, EnclosureView*> enclosures;
    std::map<std::string, engine::Ref<engine::Button>, std::less<>> buttons;
    engine::Ref<engine::PopupCatalogue> catalogue;
    float secondsPerWord = 0.08f;

    engine::RenderTexture& Texture(const std::string& name, int w, int h) {
        textures.push_back(std::make_unique<engine::RenderTexture>(name, w, h));
        table[name] = textures.back().get();
        return *textures.back();
    }
};

GameScene::GameScene(const std::filesystem::path& contentFolder, const SceneServices& services, int width,
                     int height)
    : scene(std::make_unique<engine::Scene>()), built(std::make_unique<Built>()), width(width),
      height(height) {
    Built& b = *built;
    b.content = contentFolder;
    b.services = services;
    const int boxLayer = engine::Layers::Define("BoxStage");
    const int renderLayer = engine::Layers::Define("AnimalRenderTexture");
    engine::RenderTexture& boxStageTexture = b.Texture("BoxStage", 384, 384);
    engine::RenderTexture& animalTexture = b.Texture("AnimalRender", 256, 256);
    engine::RenderTexture& adTexture = b.Texture("AdVideo", 160, 90);

    // Content first: a bad file fails before anything is built.
    const ContentNode animals = ContentNode::Load(contentFolder, "animals.json");
    const ContentNode islands = ContentNode::Load(contentFolder, "islands.json");
    const ContentNode dialogue = ContentNode::Load(contentFolder, "dialogue.json");
    const ContentNode offers = ContentNode::Load(contentFolder, "offers.json");
    const ContentNode ui = ContentNode::Load(contentFolder, "ui.json");
    const ContentNode popups = ContentNode::Load(contentFolder, "popups.json");
    const ContentNode layouts = ui["layouts"];

    const ContentNode animalList = animals["animals"];
    for (std::size_t i = 0; i < animalList.Size(); ++i) {
        const ContentNode a = animalList.At(i);
        Species s;
        s.descriptor.animalKind = a["kind"].Kind();
        if (b.species.contains(s.descriptor.animalKind)) {
            a["kind"].Fail("a second descriptor of " + std::string(AnimalKindName(s.descriptor.animalKind)));
        }
        s.descriptor.name = a["name"].String();
        s.descriptor.description = a["description"].String();
        s.descriptor.objectName = a.String("objectName", s.descriptor.name);
        s.clips = a["clips"].Int();
        if (s.clips != 6 && s.clips != 9) {
            a["clips"].Fail("an animal has 6 or 9 animation clips");
        }
        s.model = ModelRecipe::Read(a["model"]);
        for (const auto& part : s.model.Parts()) {
            s.height = std::max(s.height, part.position.y + part.scale.y * 0.5f);
        }
        const ModelRecipe recipe = s.model;
        s.descriptor.prefab = LayeredTemplate(s.descriptor.objectName,
                                              [recipe](GameObject& root) { recipe.Build(root, 1.3f); });
        s.descriptor.rewardPrefab = LayeredTemplate(s.descriptor.objectName,
                                                    [recipe](GameObject& root) { recipe.Build(root, 1.0f); });
        b.species.emplace(s.descriptor.animalKind, std::move(s));
    }

    engine::Scene::BuildScope build(*scene);

    // Systems: input first so a tap reaches the UI and the world in the same frame.
    GameObject& systems = scene->CreateGameObject("Systems");
    systems.AddComponent<engine::Input>();
    systems.AddComponent<engine::WorldPointer>();
    systems.AddComponent<engine::PointerRouter>();
    systems.AddComponent<engine::TouchSelection>();
    systems.AddComponent<engine::TweenRunner>();
    systems.AddComponent<engine::ApplicationPump>(services.application);

    // The world camera, steered by the virtual cameras.
    GameObject& cameraObject = scene->CreateGameObject("Main Camera");
    b.mainCamera = &cameraObject.AddComponent<engine::Camera>();
    b.mainCamera->SetMain(true);
    b.mainCamera->SetCullingLayers({"Default"});
    b.mainCamera->SetBackgroundColor(islands["sea"]["color"].Color());
    b.mainCamera->SetClipPlanes(0.3f, 400);
    cameraObject.AddComponent<engine::CameraBrain>();

    const ContentNode overview = islands["overview"];
    GameObject& overviewObject = scene->CreateGameObject("OverviewCam");
    auto& overviewCam = overviewObject.AddComponent<engine::VirtualCamera>();
    overviewCam.SetFieldOfView(overview.Float("fieldOfView", 50));
    overviewCam.SetPriority(0);
    LookFrom(overviewObject.GetTransform(), overview["position"].Vector3(), overview["lookAt"].Vector3());

    // The sea and the clouds drifting over it.
    GameObject& world = scene->CreateGameObject("World");
    const float seaSize = islands["sea"].Float("size", 400);
    Solid(world, "Sea", engine::PrimitiveShape::Plane, {17, -0.05f, 0}, {seaSize, 1, seaSize},
          islands["sea"]["color"].Color(), {}, -4);
    GameObject& clouds = Child(world, "Clouds", {17, 9, 6});
    auto& cloudAnimator = clouds.AddComponent<engine::Animator>();
    cloudAnimator.SetController(ControllerLibrary::Clouds());
    GameObject& puffs = Child(clouds, "Puffs");
    const Vector3 cloudSpots[] = {{-22, 0, 8}, {-4, 2, 14}, {12, 1, -12}, {28, 0, 16}, {40, 2, -6}};
    for (std::size_t i = 0; i < std::size(cloudSpots); ++i) {
        GameObject& cloud = Child(puffs, "Cloud" + std::to_string(i), cloudSpots[i]);
        for (int k = 0; k < 3; ++k) {
            Solid(cloud, "Puff" + std::to_string(k), engine::PrimitiveShape::Sphere,
                  {static_cast<float>(k) * 1.4f - 1.4f, k == 1 ? 0.5f : 0.0f, 0},
                  Vector3{2.2f, 1.4f, 1.6f} * (k == 1 ? 1.3f : 1.0f), Color(1, 1, 1, 0.92f));
        }
    }

    // Islands and their enclosures.
    const ContentNode enclosureLook = islands["enclosure"];
    const float plot = enclosureLook.Float("size", 5.6f);
    const Color ground = enclosureLook["groundColor"].Color();
    const Color fence = enclosureLook["fenceColor"].Color();
    const ContentNode slotSpots = enclosureLook["slots"];
    const ContentNode closeUp = enclosureLook["camera"];
    std::vector<engine::Ref<IslandView>> islandViews;
    std::vector<engine::VirtualCamera*> islandCameras;
    const ContentNode islandList = islands["islands"];
    for (std::size_t i = 0; i < islandList.Size(); ++i) {
        const ContentNode isl = islandList.At(i);
        const Vector3 center = isl["position"].Vector3();
        GameObject& island = scene->CreateGameObject(isl["name"].String());
        island.GetTransform().SetLocalPosition(center);
        const engine::Vector2 size = isl["size"].Vector2();
        Solid(island, "Sand", engine::PrimitiveShape::Cylinder, {0, -0.3f, 0},
              {size.x + 2.5f, 0.6f, size.y + 2.5f}, Color::FromBytes(246, 222, 160), {}, -3);
        Solid(island, "Grass", engine::PrimitiveShape::Cylinder, {0, -0.1f, 0}, {size.x, 0.5f, size.y},
              isl["color"].Color(), {}, -2);
        for (int t = 0; t < 6; ++t) {
            const float angle = static_cast<float>(t) * 1.047f + 0.4f;
            const Vector3 spot{std::cos(angle) * size.x * 0.47f, 0, std::sin(angle) * size.y * 0.47f};
            Solid(island, "Trunk" + std::to_string(t), engine::PrimitiveShape::Cylinder,
                  spot + Vector3{0, 0.7f, 0}, {0.25f, 1.4f, 0.25f}, Color::FromBytes(140, 94, 58));
            Solid(island, "Crown" + std::to_string(t), engine::PrimitiveShape::Sphere,
                  spot + Vector3{0, 1.8f, 0}, {1.4f, 1.2f, 1.4f}, Color::FromBytes(62, 160, 84));
        }

        GameObject& cameraHolder = Child(island, "IslandCamera");
        auto& islandCam = cameraHolder.AddComponent<engine::VirtualCamera>();
        islandCam.SetFieldOfView(isl["camera"].Float("fieldOfView", 46));
        islandCam.SetPriority(0); // the camera focus raises the current island's camera
        LookFrom(cameraHolder.GetTransform(), center + isl["camera"]["position"].Vector3(), center);
        islandCameras.push_back(&islandCam);

        const bool locked = i > 0;
        if (locked) {
            GameObject& lock = Child(island, "LockClouds", {0, 3, 0});
            for (int k = 0; k < 7; ++k) {
                const float angle = static_cast<float>(k) * 0.9f;
                Solid(lock, "Fog" + std::to_string(k), engine::PrimitiveShape::Sphere,
                      {std::cos(angle) * size.x * 0.3f, static_cast<float>(k % 2),
                       std::sin(angle) * size.y * 0.3f},
                      {size.x * 0.32f, 3, size.y * 0.32f}, Color(0.97f, 0.98f, 1.0f, 0.96f));
            }
        }
        auto& islandAnimator = island.AddComponent<engine::Animator>();
        islandAnimator.SetController(ControllerLibrary::Island(locked));
        auto& islandView = island.AddComponent<IslandView>();
        islandView.islandId = static_cast<int>(i);
        islandView.camera = &islandCam;
        islandView.animator = &islandAnimator;
        islandViews.push_back(&islandView);

        const ContentNode enclosureList = isl["enclosures"];
        for (std::size_t j = 0; j < enclosureList.Size(); ++j) {
            const ContentNode e = enclosureList.At(j);
            const AnimalKind kind = e["kind"].Kind();
            const auto found = b.species.find(kind);
            if (found == b.species.end()) {
                e["kind"].Fail("no animal descriptor for " + std::string(AnimalKindName(kind)));
            }
            const Species& sp = found->second;
            GameObject& enclosure =
                Child(island, "Enclosure " + std::string(AnimalKindName(kind)), e["position"].Vector3());
            Solid(enclosure, "Ground", engine::PrimitiveShape::Box, {0, 0.1f, 0}, {plot, 0.2f, plot}, ground,
                  {}, -1);
            const float half = plot * 0.5f;
            for (int side = 0; side < 4; ++side) {
                const bool alongX = side % 2 == 0;
                const float offset = side < 2 ? half : -half;
                const Vector3 railCenter = alongX ? Vector3{0, 0.55f, offset} : Vector3{offset, 0.55f, 0};
                const Vector3 railSize = alongX ? Vector3{plot, 0.12f, 0.12f} : Vector3{0.12f, 0.12f, plot};
                Solid(enclosure, "Rail" + std::to_string(side), engine::PrimitiveShape::Box, railCenter,
                      railSize, fence);
                Solid(enclosure, "RailLow" + std::to_string(side), engine::PrimitiveShape::Box,
                      railCenter - Vector3{0, 0.28f, 0}, railSize, fence);
                for (int post = 0; post < 4; ++post) {
                    const float along = -half + plot * static_cast<float>(post) / 3.0f;
                    const Vector3 p = alongX ? Vector3{along, 0.45f, offset} : Vector3{offset, 0.45f, along};
                    Solid(enclosure, "Post" + std::to_string(side * 4 + post),
                          engine::PrimitiveShape::Cylinder, p, {0.2f, 0.9f, 0.2f}, fence);
                }
            }
            Solid(enclosure, "Sign", engine::PrimitiveShape::Box, {0, 0.9f, -half - 0.05f},
                  {1.4f, 0.5f, 0.08f}, Color::FromBytes(255, 236, 190));

            GameObject& closeCamera = Child(enclosure, "Camera");
            auto& vcam = closeCamera.AddComponent<engine::VirtualCamera>();
            vcam.SetFieldOfView(closeUp.Float("fieldOfView", 45));
            const Vector3 enclosureWorld = center + e["position"].Vector3();
            // The close-up may look past the enclosure's centre, so that the enclosure sits beside the
            // information popup instead of under it and every health bar stays within reach.
            const Vector3 lookAt = closeUp.Has("lookAt") ? closeUp["lookAt"].Vector3() : Vector3{0, 0.9f, 0};
            LookFrom(closeCamera.GetTransform(), enclosureWorld + closeUp["offset"].Vector3(),
                     enclosureWorld + lookAt);

            std::vector<engine::Ref<engine::Transform>> slots;
            for (std::size_t s = 0; s < slotSpots.Size(); ++s) {
                GameObject& slot = Child(enclosure, "Slot" + std::to_string(s), slotSpots.At(s).Vector3());
                slot.GetTransform().SetLocalRotation(Quaternion::Euler(0,
                                                                       180.0f + (s == 0   ? 25.0f
                                                                                 : s == 1 ? -25.0f
                                                                                          : 0.0f),
                                                                       0));
                auto& animator = slot.AddComponent<engine::Animator>();
                animator.SetController(ControllerLibrary::Animal(sp.clips));
                sp.model.Build(slot);
                Child(slot, "HUDAnchor", {0, sp.height + 0.45f, 0});
                slot.SetActive(false);
                slots.emplace_back(&slot.GetTransform());
            }

            GameObject& marks = Child(enclosure, "Marks", {0, std::max(2.6f, sp.height + 1.2f), 0});
            marks.AddComponent<LookAtCamera>();
            auto mark = [&](const std::string& name,
                            engine::FeedbackMotion motion) -> engine::FeedbackEffect& {
                GameObject& holder = Child(marks, name);
                auto& effect = holder.AddComponent<engine::FeedbackEffect>();
                effect.SetMotion(motion);
                effect.SetAmplitude(motion == engine::FeedbackMotion::Pulse ? 0.15f : 0.25f);
                effect.SetFrequency(motion == engine::FeedbackMotion::Pulse ? 1.2f : 0.8f);
                effect.SetLooping(true);
                return effect;
            };
            auto& exclamation = mark("Exclamation", engine::FeedbackMotion::Bob);
            Solid(exclamation.GetGameObject(), "Bar", engine::PrimitiveShape::Box, {0, 0.45f, 0},
                  {0.28f, 0.8f, 0.28f}, Color::FromBytes(238, 82, 83));
            Solid(exclamation.GetGameObject(), "Dot", engine::PrimitiveShape::Sphere, {0, -0.25f, 0},
                  {0.32f, 0.32f, 0.32f}, Color::FromBytes(238, 82, 83));
            auto& skull = mark("Skull", engine::FeedbackMotion::Pulse);
            Solid(skull.GetGameObject(), "Head", engine::PrimitiveShape::Sphere, {0, 0.2f, 0},
                  {0.8f, 0.75f, 0.7f}, Color::FromBytes(245, 245, 240));
            Solid(skull.GetGameObject(), "Jaw", engine::PrimitiveShape::Box, {0, -0.2f, 0.05f},
                  {0.45f, 0.25f, 0.4f}, Color::FromBytes(245, 245, 240));
            Solid(skull.GetGameObject(), "EyeL", engine::PrimitiveShape::Sphere, {-0.16f, 0.22f, -0.3f},
                  {0.2f, 0.22f, 0.12f}, Color::FromBytes(30, 30, 36));
            Solid(skull.GetGameObject(), "EyeR", engine::PrimitiveShape::Sphere, {0.16f, 0.22f, -0.3f},
                  {0.2f, 0.22f, 0.12f}, Color::FromBytes(30, 30, 36));
            auto& food = mark("Food", engine::FeedbackMotion::Bob);
            Solid(food.GetGameObject(), "Can", engine::PrimitiveShape::Cylinder, {0, 0, 0},
                  {0.5f, 0.62f, 0.5f}, Color::FromBytes(255, 159, 67));
            Solid(food.GetGameObject(), "Lid", engine::PrimitiveShape::Cylinder, {0, 0.32f, 0},
                  {0.46f, 0.05f, 0.46f}, Color::FromBytes(220, 220, 228));
            for (GameObject* m :
                 {&exclamation.GetGameObject(), &skull.GetGameObject(), &food.GetGameObject()}) {
                m->SetActive(false);
            }

            auto& collider = enclosure.AddComponent<engine::SelectionCollider>();
            collider.SetCenter({0, 0.8f, 0});
            collider.SetSize({plot, 1.8f, plot});
            enclosure.AddComponent<engine::Selectable>();
            auto& view = enclosure.AddComponent<EnclosureView>();
            view.animalKind = kind;
            view.animalParents = slots;
            view.Exclamation = &exclamation;
            view.Skull = &skull;
            view.Food = &food;
            b.enclosures[kind] = &view;
        }
    }
    if (islandCameras.empty()) {
        islands["islands"].Fail("the game needs at least one island");
    }

    // The box stage: the opened box's animal or food can, filmed into the box reveal's picture.
    GameObject& stage = scene->CreateGameObject("BoxStage");
    stage.SetLayer(boxLayer);
    stage.GetTransform().SetLocalPosition(BoxStagePosition);
    GameObject& animationParent = Child(stage, "AnimationParent");
    auto& turntable = animationParent.AddComponent<engine::FeedbackEffect>();
    turntable.SetMotion(engine::FeedbackMotion::Spin);
    turntable.SetFrequency(0.12f);
    turntable.SetLooping(true);
    turntable.SetPlayOnEnable(true);
    GameObject& stageCameraObject = Child(stage, "StageCamera");
    auto& stageCamera = stageCameraObject.AddComponent<engine::Camera>();
    stageCamera.SetTargetTexture(&boxStageTexture);
    stageCamera.SetCullingLayers({"BoxStage"});
    stageCamera.SetBackgroundColor(Color(0, 0, 0, 0));
    stageCamera.SetFieldOfView(38);
    LookFrom(stageCameraObject.GetTransform(), BoxStagePosition + Vector3{0, 2.0f, 4.6f},
             BoxStagePosition + Vector3{0, 1.0f, 0});

    // The picture renderer of the popups.
    GameObject& rendererObject = scene->CreateGameObject("AnimalRenderer");
    rendererObject.SetLayer(renderLayer);
    rendererObject.GetTransform().SetLocalPosition(RendererPosition);
    rendererObject.GetTransform().SetLocalRotation(Quaternion::Euler(0, 200, 0));
    rendererObject.AddComponent<AnimalRenderer>();
    GameObject& renderCameraObject = scene->CreateGameObject("AnimalRenderCamera");
    renderCameraObject.SetLayer(renderLayer);
    auto& renderCamera = renderCameraObject.AddComponent<engine::Camera>();
    renderCamera.SetTargetTexture(&animalTexture);
    renderCamera.SetCullingLayers({"AnimalRenderTexture"});
    renderCamera.SetBackgroundColor(Color(0, 0, 0, 0));
    renderCamera.SetFieldOfView(40);
    LookFrom(renderCameraObject.GetTransform(), RendererPosition + Vector3{0, 1.4f, 3.5f},
             RendererPosition + Vector3{0, 0.85f, 0});

    // Canvases.
    const engine::Vector2 reference = ui["referenceResolution"].Vector2();
    const float match = ui.Float("match", 0.5f);
    auto makeCanvas = [&](const std::string& name, int order) -> GameObject& {
        GameObject& object = scene->CreateGameObject(name);
        object.SetLayer(engine::Layers::UI);
        auto& canvas = object.AddComponent<engine::Canvas>();
        canvas.SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
        canvas.SetReferenceResolution(reference);
        canvas.SetMatchWidthOrHeight(match);
        canvas.SetSortOrder(order);
        b.canvases.push_back(&canvas);
        return object;
    };
    auto layout = [&](const std::string& name, GameObject& parent) -> GameObject& {
        return UiLayout::Build(layouts[name], parent.GetTransform(), b.table);
    };
    auto button = [&](GameObject& root, const std::string& name) -> engine::Button& {
        return UiLayout::RequireComponent<engine::Button>(root, name);
    };

    // The health bars follow the animals under everything else.
    GameObject& hudObject = makeCanvas("HUD Canvas", 0);
    hudObject.AddComponent<engine::CanvasGroup>();
    auto& hud = hudObject.AddComponent<HUDCanvas>();
    hud.camera = b.mainCamera;
    hud.canvas = hudObject.GetComponent<engine::Canvas>();
    {
        const ContentNode barLayout = layouts["HealthBar"];
        const UiLayout::TextureTable table = b.table;
        hud.prefab = engine::Template("HealthBar", [barLayout, table](GameObject& root) {
            // The template's root is the bar itself: build the layout's children into it.
            auto& rect = root.AddComponent<engine::RectTransform>();
            rect.SetSizeDelta(barLayout["size"].Vector2());
            root.SetLayer(engine::Layers::UI);
            const ContentNode children = barLayout["children"];
            for (std::size_t i = 0; i < children.Size(); ++i) {
                UiLayout::Build(children.At(i), root.GetTransform(), table);
            }
            auto& bar = root.AddComponent<AnimalHUD>();
            bar.image = &UiLayout::RequireComponent<engine::Image>(root, "Fill");
            bar.feedButton = &UiLayout::RequireComponent<engine::Button>(root, "FeedButton");
            bar.healButton = &UiLayout::RequireComponent<engine::Button>(root, "HealButton");
            root.AddComponent<HealthHUD>();
        });
    }

    GameObject& mainCanvas = makeCanvas("Main Canvas", 5);
    // The box overlay with its counter, countdown and offer-wall button.
    GameObject& overlayRoot = layout("BoxOverlay", mainCanvas);
    {
        // Everything the overlay's animator moves aside sits under "Content".
        GameObject& content = Child(overlayRoot, "Content");
        content.AddComponent<engine::RectTransform>().Stretch();
        std::vector<engine::Transform*> parts(overlayRoot.GetTransform().Children().begin(),
                                              overlayRoot.GetTransform().Children().end());
        for (engine::Transform* part : parts) {
            if (part != &content.GetTransform()) {
                part->SetParent(&content.GetTransform(), false);
            }
        }
    }
    GameObject& boxButtonObject = UiLayout::Require(overlayRoot, "BoxButton");
    auto& boxAnimator = boxButtonObject.AddComponent<engine::Animator>();
    boxAnimator.SetController(ControllerLibrary::Box());
    auto& overlayAnimator = overlayRoot.AddComponent<engine::Animator>();
    overlayAnimator.SetController(ControllerLibrary::BoxOverlay());
    auto& boxQueue = boxButtonObject.AddComponent<BoxQueueView>();
    boxQueue.button = &button(overlayRoot, "BoxButton");
    auto& overlay = overlayRoot.AddComponent<CanvasOpenBoxView>();
    overlay.uiAnimator = &overlayAnimator;
    overlay.boxAnimator = &boxAnimator;
    overlay.progressor = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "Fill");
    overlay.progressorText = &UiLayout::RequireComponent<engine::TextLabel>(overlayRoot, "CounterText");
    overlay.boxTimer = &UiLayout::RequireComponent<engine::TextLabel>(overlayRoot, "TimerText");
    overlay.boxTimerRoot = &UiLayout::Require(overlayRoot, "TimerRoot");
    overlay.EnoughPackages = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "EnoughPackages");
    overlay.NoPackages = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "NoPackages");
    overlay.particles = &UiLayout::Require(overlayRoot, "Particles");
    overlay.BoxButton = &button(overlayRoot, "BoxButton");
    overlay.MoreBoxesbutton = &button(overlayRoot, "MoreBoxes");
    b.buttons["box"] = &button(overlayRoot, "BoxButton");
    b.buttons["more-boxes"] = &button(overlayRoot, "MoreBoxes");

    // The opened box: its picture and the Claim / Watch / Back / Skip controls.
    GameObject& revealRoot = layout("BoxReveal", mainCanvas);
    auto& revealAnimator = revealRoot.AddComponent<engine::Animator>();
    revealAnimator.SetController(ControllerLibrary::BoxControls());
    auto& openBox = revealRoot.AddComponent<OpenBoxView>();
    openBox.boxAnimator = &boxAnimator;
    openBox.boxUIAnimator = &revealAnimator;
    openBox.animationParent = &animationParent.GetTransform();
    openBox.claimButton = &button(revealRoot, "ClaimButton");
    openBox.multiplyButton = &button(revealRoot, "WatchButton");
    openBox.backButton = &button(revealRoot, "BackButton");
    openBox.skipButton = &button(revealRoot, "SkipButton");
    b.buttons["claim"] = openBox.claimButton;
    b.buttons["watch"] = openBox.multiplyButton;
    b.buttons["back"] = openBox.backButton;
    b.buttons["skip"] = openBox.skipButton;

    GameObject& topBarRoot = layout("TopBar", mainCanvas);
    auto& topBarAnimator = topBarRoot.AddComponent<engine::Animator>();
    topBarAnimator.SetController(ControllerLibrary::TopBar());
    auto& topBar = topBarRoot.AddComponent<TopBarView>();
    auto& progress = UiLayout::Require(topBarRoot, "Progress").AddComponent<engine::ProgressBar>();
    progress.SetFillImage(&UiLayout::RequireComponent<engine::Image>(topBarRoot, "Fill"));
    topBar.progressor = &progress;
    topBar.progressText = &UiLayout::RequireComponent<engine::TextLabel>(topBarRoot, "ProgressText");
    topBar.topBarAnimator = &topBarAnimator;
    topBar.foodCounter = &UiLayout::RequireComponent<engine::TextLabel>(topBarRoot, "FoodCounter");

    GameObject& leaveRoot = layout("LeaveButton", mainCanvas);
    auto& leave = mainCanvas.AddComponent<LeaveControl>();
    leave.button = leaveRoot.GetComponent<engine::Button>();
    if (!leave.button) {
        throw ContentError("content/ui.json: layouts.LeaveButton: the leave control must be a button");
    }
    b.buttons["leave"] = leave.button;

    GameObject& dialogueRoot = layout("DialogueBox", mainCanvas);
    auto& dialogueAnimator = dialogueRoot.AddComponent<engine::Animator>();
    dialogueAnimator.SetController(ControllerLibrary::DialogueBox());
    GameObject& dialogueText = UiLayout::Require(dialogueRoot, "Text");
    auto& typer = dialogueText.AddComponent<TypewriterText>();
    b.secondsPerWord = dialogue.Float("secondsPerWord", 0.08f);
    typer.timePerCharacter = b.secondsPerWord;
    auto& dialogueBox = dialogueRoot.AddComponent<OnboardingDialogContent>();
    const ContentNode lines = dialogue["lines"];
    if (lines.Size() < 8) {
        lines.Fail("the guide needs 8 lines, found " + std::to_string(lines.Size()));
    }
    for (std::size_t i = 0; i < lines.Size(); ++i) {
        dialogueBox.dialogueContents.push_back(lines.At(i).String());
    }
    dialogueBox.typer = &typer;
    dialogueBox.OnboardingAnimator = &dialogueAnimator;
    b.buttons["next"] = &button(dialogueRoot, "NextButton");
    button(dialogueRoot, "NextButton").OnClick.Add([] {
        if (OnboardingDialogContent::instance) {
            OnboardingDialogContent::instance->NextClicked();
        }
    });

    GameObject& pointerRoot = layout("Pointer", mainCanvas);
    auto& pointer = mainCanvas.AddComponent<MapPointer>();
    pointer.camera = b.mainCamera;
    pointer.canvas = mainCanvas.GetComponent<engine::Canvas>();
    pointer.canvasScaler = mainCanvas.GetComponent<engine::Canvas>();
    pointer.pointer = pointerRoot.GetComponent<engine::RectTransform>();
    auto& bob = pointerRoot.AddComponent<engine::FeedbackEffect>();
    bob.SetMotion(engine::FeedbackMotion::Pulse);
    bob.SetAmplitude(0.12f);
    bob.SetFrequency(1.5f);
    bob.SetPlayOnEnable(true);

    GameObject& blocker = layout("RaycasterBlocker", mainCanvas);

    // Popups.
    GameObject& popupCanvas = makeCanvas("Popup Canvas", 10);
    auto& catalogue = popupCanvas.AddComponent<engine::PopupCatalogue>();
    b.catalogue = &catalogue;
    const ContentNode popupList = popups["popups"];
    const ContentNode offerEntry = popups["offerEntry"];
    const float entrySpacing = popups.Float("entrySpacing", 166);
    const UiLayout::TextureTable textureTable = b.table;
    for (std::size_t i = 0; i < popupList.Size(); ++i) {
        const ContentNode p = popupList.At(i);
        const std::string name = p["name"].String();
        const ContentNode popupLayout = p["layout"];
        engine::PopupSettings settings;
        settings.DestroyAfterHide = p.Bool("destroyAfterHide", false);
        settings.ShowSeconds = p.Float("showSeconds", 0.3f);
        settings.HideSeconds = p.Float("hideSeconds", 0.2f);
        settings.Modal = p.Bool("modal", true);
        auto fill = [name, popupLayout, offerEntry, entrySpacing, textureTable](GameObject& root) {
            root.SetLayer(engine::Layers::UI);
            auto& rect = root.AddComponent<engine::RectTransform>();
            if (popupLayout.Bool("stretch", false)) {
                rect.Stretch();
            } else {
                if (const auto anchor = popupLayout.Optional("anchor")) {
                    rect.SetAnchors(anchor->Vector2(), anchor->Vector2());
                }
                if (const auto pivot = popupLayout.Optional("pivot")) {
                    rect.SetPivot(pivot->Vector2());
                }
                if (const auto position = popupLayout.Optional("position")) {
                    rect.SetAnchoredPosition(position->Vector2());
                }
                if (const auto size = popupLayout.Optional("size")) {
                    rect.SetSizeDelta(size->Vector2());
                }
            }
            if (const auto img = popupLayout.Optional("image")) {
                auto& image = root.AddComponent<engine::Image>();
                image.SetShape(engine::ImageShape::RoundedRect);
                image.SetColor((*img)["color"].Color());
                image.SetCornerRadius(img->Float("radius", 0));
            }
            if (const auto children = popupLayout.Optional("children")) {
                for (std::size_t c = 0; c < children->Size(); ++c) {
                    UiLayout::Build(children->At(c), root.GetTransform(), textureTable);
                }
            }
            engine::Transform* closeControl = root.GetTransform().FindDeep("close");
            if (name == "EnclosurePopUp") {
                auto& view = root.AddComponent<EnclosurePopUpView>();
                view.animalNameTMP = &UiLayout::RequireComponent<engine::TextLabel>(root, "AnimalName");
                view.funFactTMP = &UiLayout::RequireComponent<engine::TextLabel>(root, "FunFact");
                auto& bar = UiLayout::Require(root, "Progress").AddComponent<engine::ProgressBar>();
                bar.SetFillImage(&UiLayout::RequireComponent<engine::Image>(root, "Fill"));
                view.progressor = &bar;
                view.progressorText = &UiLayout::RequireComponent<engine::TextLabel>(root, "ProgressText");
                view.image = &UiLayout::RequireComponent<engine::RawImage>(root, "Picture");
                if (auto* close = closeControl ? closeControl->GetGameObject().GetComponent<engine::Button>()
                                               : nullptr) {
                    // Closing the enclosure card leaves the enclosure.
                    close->OnClick.Add([] {
                        if (EnclosureCameraHandler::Instance) {
                            EnclosureCameraHandler::Instance->FocusOut();
                        }
                    });
                }
                return;
            }
            if (name == "EnclosureCompleted") {
                auto& view = root.AddComponent<EnclosureCompletedView>();
                view.Amount = &UiLayout::RequireComponent<engine::TextLabel>(root, "Amount");
                view.AnimalEnclosure =
                    &UiLayout::RequireComponent<engine::TextLabel>(root, "AnimalEnclosure");
                view.Description = &UiLayout::RequireComponent<engine::TextLabel>(root, "Description");
            } else if (name == "FeedAnimals") {
                root.AddComponent<FeedAnimalsView>().Button =
                    &UiLayout::RequireComponent<engine::Button>(root, "feed");
            } else if (name == "NoBoxes") {
                auto& view = root.AddComponent<NoBoxesView>();
                view.countdownText = &UiLayout::RequireComponent<engine::TextLabel>(root, "CountdownText");
                view.button = &UiLayout::RequireComponent<engine::Button>(root, "offers");
            } else if (name == "IslandCompleted") {
                root.AddComponent<IslandCompleteView>().button =
                    &UiLayout::RequireComponent<engine::Button>(root, "next");
            } else if (name == "BoxesReward") {
                root.AddComponent<BoxesRewardView>();
            } else if (name == "OfferWall") {
                auto& view = root.AddComponent<OfferWallView>();
                view.title = &UiLayout::RequireComponent<engine::TextLabel>(root, "Title");
                view.listRoot = &UiLayout::Require(root, "List").GetTransform();
                view.offerView =
                    engine::Template("Offer", [offerEntry, entrySpacing, textureTable](GameObject& entry) {
                        engine::Transform* list = entry.GetTransform().Parent();
                        const std::size_t index = list ? list->ChildCount() - 1 : 0;
                        engine::GameObject& built =
                            UiLayout::Build(offerEntry, entry.GetTransform(), textureTable);
                        entry.SetLayer(engine::Layers::UI);
                        auto& rect = entry.AddComponent<engine::RectTransform>();
                        rect.SetAnchors({0, 1}, {1, 1});
                        rect.SetPivot({0.5f, 1});
                        rect.SetSizeDelta({0, entrySpacing - 16});
                        rect.SetAnchoredPosition({0, -entrySpacing * static_cast<float>(index)});
                        built.GetComponent<engine::RectTransform>()->Stretch();
                        auto& offer = entry.AddComponent<OfferView>();
                        offer.renderImage = &UiLayout::RequireComponent<engine::RawImage>(built, "Video");
                        offer.videoButton = &UiLayout::RequireComponent<engine::Button>(built, "Video");
                        offer.button = &UiLayout::RequireComponent<engine::Button>(built, "offer");
                        offer.title = &UiLayout::RequireComponent<engine::TextLabel>(built, "ProductName");
                        offer.description =
                            &UiLayout::RequireComponent<engine::TextLabel>(built, "Description");
                        offer.videoPlayer =
                            &UiLayout::Require(built, "Video").AddComponent<engine::VideoPlayer>();
                    });
            }
            // Popups that no game code closes close themselves from their own controls.
            engine::Button* own =
                closeControl ? closeControl->GetGameObject().GetComponent<engine::Button>() : nullptr;
            if (!own) {
                if (engine::Transform* ok = root.GetTransform().FindDeep("ok")) {
                    own = ok->GetGameObject().GetComponent<engine::Button>();
                }
            }
            if (own) {
                root.AddComponent<ComebackSoonPopUp>().Button = own;
                if (engine::Transform* ok = root.GetTransform().FindDeep("ok"); ok && closeControl) {
                    // A second closing control does the same as the first.
                    engine::Popup* popup = root.GetComponent<engine::Popup>();
                    if (auto* okButton = ok->GetGameObject().GetComponent<engine::Button>()) {
                        okButton->OnClick.Add([popup] {
                            if (popup && !popup->IsHidden()) {
                                popup->Hide();
                            }
                        });
                    }
                }
            }
        };
        catalogue.Register(name, engine::Template(name, fill), settings);
    }

    // The rewarded video and the developer console draw over everything.
    GameObject& adCanvas = makeCanvas("Ad Canvas", 20);
    GameObject& adRoot = layout("AdOverlay", adCanvas);
    auto& adOverlay = adCanvas.AddComponent<AdVideoOverlay>();
    adOverlay.Ads = services.ads;
    adOverlay.panel = &adRoot;
    adOverlay.countdown = &UiLayout::RequireComponent<engine::TextLabel>(adRoot, "Countdown");
    adOverlay.closeButton = &button(adRoot, "AdClose");
    GameObject& adVideoObject = UiLayout::Require(adRoot, "Video");
    auto& adVideo = adVideoObject.AddComponent<engine::VideoPlayer>();
    adVideo.SetTargetTexture(&adTexture);
    adVideo.SetClip(std::make_shared<engine::VideoClip>(
        "RewardedVideo", 160, 90, 15.0f, 5.0f, [](float t, float u, float v) {
            const float swirl = 0.5f + 0.5f * std::sin(10.0f * (u - 0.5f) * (v - 0.5f) + t * 2.5f);
            return Color::Lerp(Color::FromBytes(84, 160, 255), Color::FromBytes(255, 159, 67), swirl);
        }));
    adVideo.SetLooping(true);
    adOverlay.video = &adVideo;
    b.buttons["ad:close"] = adOverlay.closeButton;

    GameObject& consoleCanvas = makeCanvas("Console Canvas", 30);
    GameObject& consoleRoot = layout("Console", consoleCanvas);
    auto& consoleOverlay = consoleCanvas.AddComponent<ConsoleOverlay>();
    consoleOverlay.Console = services.console;
    consoleOverlay.panel = &consoleRoot;
    consoleOverlay.output = &UiLayout::RequireComponent<engine::TextLabel>(consoleRoot, "Output");
    consoleOverlay.inputLine = &UiLayout::RequireComponent<engine::TextLabel>(consoleRoot, "InputLine");

    // The game's managers, then the controller, which joins them at start.
    GameObject& managers = scene->CreateGameObject("Managers");
    auto& priorities = managers.AddComponent<CameraPriorityManager>();
    priorities.InitialCam = islandCameras.front();
    priorities.OverviewCam = &overviewCam;
    auto& focus = managers.AddComponent<EnclosureCameraHandler>();
    focus.cloudAnimator = &cloudAnimator;
    focus.vcam = &overviewCam;

    auto handler = [&](const std::string& name) -> GameObject& { return Child(managers, name); };
    handler("EnclosurePopUpHandler").AddComponent<EnclosurePopUpHandler>();
    handler("EnclosureCompletedPopUpHandler").AddComponent<EnclosureCompletedPopUpHandler>();
    handler("NoBoxesPopUpHandler").AddComponent<NoBoxesPopUpHandler>();
    handler("NoFoodPopUpHandler").AddComponent<NoFoodPopUpHandler>();
    handler("NoVideoPopUpHandler").AddComponent<NoVideoPopUpHandler>();
    handler("FeedAnimalsPopUpHandler").AddComponent<FeedAnimalsPopUpHandler>();
    handler("IslandCompletedPopUpHandler").AddComponent<IslandCompletedPopUpHandler>();
    auto& offerWall = handler("OfferWallPopUpHandler").AddComponent<OfferWallPopUpHandler>();
    const ContentNode offerList = offers["offers"];
    for (std::size_t i = 0; i < offerList.Size(); ++i) {
        const ContentNode o = offerList.At(i);
        VideoOfferDescriptor descriptor;
        descriptor.productName = o["productName"].String();
        descriptor.linkFormat = o["linkFormat"].String();
        descriptor.trackingId = o["trackingId"].String();
        descriptor.videoClip = PreviewClip(o["clip"], descriptor.trackingId);
        descriptor.renderTexture = std::make_shared<engine::RenderTexture>(descriptor.trackingId, 96, 54);
        offerWall.offerWall.push_back(std::move(descriptor));
    }

    auto& videos = handler("RewardedVideoManager").AddComponent<RewardedVideoManager>();
    videos.Ads = services.ads;
    auto& notifications = handler("NotificationsManager").AddComponent<NotificationsManager>();
    if (services.memoryNotifications) {
        notifications.CreateAdapter = [](std::vector<platform::NotificationChannel> channels) {
            return std::make_unique<platform::MemoryNotificationAdapter>(std::move(channels));
        };
    }
    if (services.console) {
        handler("BoxesConsoleCommand").AddComponent<BoxesConsoleCommand>().Console = services.console;
    }

    GameObject& gameObject = scene->CreateGameObject("Game");
    auto& game = gameObject.AddComponent<Game>();
    for (const auto& [kind, sp] : b.species) {
        game.animalDescriptors.push_back(sp.descriptor);
    }
    game.islandViews = islandViews;
    game.RaycasterBlocker = &blocker;
    game.FoodCan = LayeredTemplate("FoodCan", [](GameObject& root) {
        root.GetTransform().SetLocalPosition({0, 0.1f, 0});
        ModelRecipe can;
        can.AddPart({"Can",
                     engine::PrimitiveShape::Cylinder,
                     {0, 0.7f, 0},
                     {},
                     {1.1f, 1.4f, 1.1f},
                     Color::FromBytes(255, 159, 67)});
        can.AddPart({"Lid",
                     engine::PrimitiveShape::Cylinder,
                     {0, 1.43f, 0},
                     {},
                     {1.0f, 0.08f, 1.0f},
                     Color::FromBytes(200, 200, 210)});
        can.AddPart({"Fish",
                     engine::PrimitiveShape::Sphere,
                     {0, 0.7f, 0.57f},
                     {},
                     {0.5f, 0.28f, 0.08f},
                     Color::FromBytes(84, 160, 255)});
        can.Build(root);
    });
    game.FXFlies = engine::Template("FXFlies", [](GameObject& root) {
        root.GetTransform().SetLocalPosition({0, 1.2f, 0});
        root.AddComponent<engine::ParticleEffect>().SetSettings(FliesSettings());
    });
    game.FXHeal = engine::Template("FXHeal", [](GameObject& root) {
        root.GetTransform().SetLocalPosition({0, 0.4f, 0});
        root.AddComponent<engine::ParticleEffect>().SetSettings(HealSettings());
    });

    Resize(width, height);
}

GameScene::~GameScene() {
    scene.reset(); // the components refer to the textures and content kept in `built`
}

void GameScene::Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    engine::Canvas::ResizeAll(*scene, width, height);
    for (engine::Camera* camera : engine::Camera::AllCameras(*scene)) {
        if (!camera->TargetTexture()) {
            camera->SetPixelSize(width, height);
        }
    }
    if (built->mainCamera) {
        built->mainCamera->SetPixelSize(width, height);
    }
}

std::filesystem::path GameScene::FindContentFolder(const std::filesystem::path& programPath) {
    if (const char* fromEnvironment = std::getenv("ZOO_CONTENT_DIR"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::error_code ec;
    const std::filesystem::path beside = programPath.parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) {
        return beside;
    }
    const std::filesystem::path shared = programPath.parent_path() / ".." / "share" / "zoo-isles" / "content";
    if (std::filesystem::is_directory(shared, ec)) {
        return shared;
    }
    return ZOO_SOURCE_CONTENT_DIR;
}

GameScene::TargetPoint GameScene::Locate(const std::string& target) const {
    const Built& b = *built;
    auto onScreen = [&](const GameObject* object, const std::string& what) -> TargetPoint {
        if (!object) {
            return {std::nullopt, what + " does not exist"};
        }
        if (!engine::PointerRouter::IsOnScreen(*object)) {
            return {std::nullopt, what + " is not on screen"};
        }
        return {engine::PointerRouter::ScreenPoint(*object), ""};
    };
    auto parts = [&] {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (true) {
            const std::size_t colon = target.find(':', start);
            out.push_back(target.substr(start, colon - start));
            if (colon == std::string::npos) {
                return out;
            }
            start = colon + 1;
        }
    }();

    if (const auto it = b.buttons.find(target); it != b.buttons.end()) {
        return onScreen(it->second ? &it->second->GetGameObject() : nullptr, "\"" + target + "\"");
    }
    if (parts[0] == "enclosure" && parts.size() == 2) {
        const auto kind = ParseAnimalKind(parts[1]);
        const auto it = kind ? b.enclosures.find(*kind) : b.enclosures.end();
        if (it == b.enclosures.end()) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        const Vector3 world = it->second->GetTransform().Position() + Vector3{0, 0.6f, 0};
        const Vector3 screen = b.mainCamera->WorldToScreenPoint(world);
        if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(width) ||
            screen.y > static_cast<float>(height)) {
            return {std::nullopt, "the " + parts[1] + " enclosure is not on screen"};
        }
        return {engine::Vector2{screen.x, screen.y}, ""};
    }
    if ((parts[0] == "feed" || parts[0] == "heal") && parts.size() == 3) {
        const auto kind = ParseAnimalKind(parts[1]);
        const auto it = kind ? b.enclosures.find(*kind) : b.enclosures.end();
        if (it == b.enclosures.end()) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        const auto slot = ParseWholeNumber(parts[2]);
        if (!slot || *slot >= it->second->animalParents.size()) {
            return {std::nullopt, "no slot \"" + parts[2] + "\" in the " + parts[1] + " enclosure"};
        }
        const AnimalHUD* bar = it->second->GetAnimalView(static_cast<int>(*slot)).AnimalHUD();
        if (!bar) {
            return {std::nullopt, "the animal in slot " + parts[2] + " has no health bar"};
        }
        const auto& control = parts[0] == "feed" ? bar->feedButton : bar->healButton;
        return onScreen(control ? &control->GetGameObject() : nullptr, "the " + parts[0] + " button");
    }
    if (!b.catalogue) {
        return {std::nullopt, "there is no popup catalogue"};
    }
    if (target == "close") {
        engine::Popup* top = b.catalogue->Topmost();
        if (!top) {
            return {std::nullopt, "no popup is open"};
        }
        engine::Button* close = top->FindButton("close");
        if (!close) {
            close = top->FindButton("ok");
        }
        return onScreen(close ? &close->GetGameObject() : nullptr,
                        "the close control of \"" + top->Name() + "\"");
    }
    if (parts[0] == "popup" && (parts.size() == 3 || parts.size() == 4)) {
        if (!b.catalogue->Contains(parts[1])) {
            return {std::nullopt, "no popup named \"" + parts[1] + "\""};
        }
        const auto index = parts.size() == 4 ? ParseWholeNumber(parts[3]) : std::optional<std::uint64_t>(0);
        if (!index) {
            return {std::nullopt, "\"" + parts[3] + "\" is not a button number"};
        }
        engine::Popup* popup = b.catalogue->FindLive(parts[1]);
        if (!popup || popup->IsHidden()) {
            return {std::nullopt, "the popup \"" + parts[1] + "\" is not open"};
        }
        engine::Button* control = popup->FindButton(parts[2], static_cast<std::size_t>(*index));
        return onScreen(control ? &control->GetGameObject() : nullptr,
                        "the button \"" + parts[2] + "\" of \"" + parts[1] + "\"");
    }
    return {std::nullopt, "unknown target \"" + target + "\""};
}

} // namespace zoo
