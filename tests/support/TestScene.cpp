#include "support/TestScene.h"

#include "engine/AddressOpener.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/ApplicationPump.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CameraBrain.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/FeedbackEffect.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/PointerRouter.h"
#include "engine/PopupCatalogue.h"
#include "engine/ProgressBar.h"
#include "engine/Random.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Selectable.h"
#include "engine/SelectionCollider.h"
#include "engine/TextLabel.h"
#include "engine/TouchSelection.h"
#include "engine/Transform.h"
#include "engine/VideoClip.h"
#include "engine/VideoPlayer.h"
#include "engine/VirtualCamera.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "platform/AdMediationPump.h"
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
#include "services/NotificationsManager.h"
#include "services/OfferView.h"
#include "services/OfferWallPopUpHandler.h"
#include "services/OfferWallView.h"
#include "services/RewardedVideoManager.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "state/SaveLocation.h"
#include "state/sGameData.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/BoxQueueView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"
#include "views/MapPointer.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace zoo::test {

using engine::AnimationClip;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Sort orders of the screen canvases, bottom to top.
constexpr int BoxCanvasOrder = 1;
constexpr int HudCanvasOrder = 2;
constexpr int TopBarCanvasOrder = 3;
constexpr int DialogueCanvasOrder = 4;
constexpr int PopupCanvasOrder = 10;
constexpr int ControlsCanvasOrder = 20;

const std::vector<std::string> Lines = {
    "Welcome to your very own zoo!",
    "Tap the box to find your first animal.",
    "Well done, your zebra has a home.",
    "A new island is ready for more animals.",
    "Here are some free boxes to start with.",
    "You found food! Let us visit the zebras.",
    "These zebras look hungry.",
    "Tap the food button to feed them.",
};

// Island 0 on a row, island 1 as a grid, far apart so each island camera sees only its own.
Vector3 EnclosurePosition(int island, int position) {
    if (island == 0) {
        return {-9.0F + 6.0F * static_cast<float>(position), 0, 0};
    }
    return {100.0F + 6.0F * static_cast<float>(position % 3 - 1), 0,
            6.0F * static_cast<float>(position / 3 - 1)};
}

Vector3 IslandCentre(int island) {
    return island == 0 ? Vector3{0, 0, 0} : Vector3{100, 0, 0};
}

GameObject& Child(GameObject& parent, std::string name) {
    return parent.GetScene().CreateGameObject(std::move(name), &parent.GetTransform());
}

GameObject& UiChild(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 size) {
    GameObject& object = Child(parent, std::move(name));
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    return object;
}

GameObject& UiAt(GameObject& parent, std::string name, Vector2 anchor, Vector2 size) {
    return UiChild(parent, std::move(name), anchor, anchor, size);
}

engine::Button& ButtonAt(GameObject& parent, std::string name, Vector2 anchor, Vector2 size = {160, 90}) {
    GameObject& object = UiAt(parent, std::move(name), anchor, size);
    object.AddComponent<engine::Image>();
    return object.AddComponent<engine::Button>();
}

engine::TextLabel& LabelAt(GameObject& parent, std::string name, Vector2 anchor) {
    return UiAt(parent, std::move(name), anchor, {600, 80}).AddComponent<engine::TextLabel>();
}

GameObject& CanvasObject(Scene& scene, std::string name, int sortOrder) {
    GameObject& object = scene.CreateGameObject(std::move(name));
    object.SetLayer(engine::Layers::UI);
    object.AddComponent<engine::Canvas>().SetSortOrder(sortOrder);
    return object;
}

// A popup's way out: its own close button hides it.
void AddCloseButton(GameObject& root) {
    root.AddComponent<ComebackSoonPopUp>().Button = &ButtonAt(root, "close", {0.9F, 0.9F}, {100, 100});
}

// A state machine that only holds parameters: what the flow sets is read back from it.
std::shared_ptr<const AnimatorController> ParameterController(std::string name,
                                                              std::vector<std::string> bools,
                                                              std::vector<std::string> triggers = {}) {
    auto controller = std::make_shared<AnimatorController>(std::move(name));
    for (std::string& parameter : bools) {
        controller->AddBool(std::move(parameter));
    }
    for (std::string& parameter : triggers) {
        controller->AddTrigger(std::move(parameter));
    }
    controller->AddState("Idle");
    return controller;
}

AnimationClip AlphaClip(std::string name, float alpha) {
    return AnimationClip(std::move(name), 0.1F).Float("", "alpha", {{0, {alpha, 0, 0}}});
}

// The guide's box: it comes in on "Start" or "SwitchMessage" and goes out on "End". Every trigger is
// consumed at once, so an "End" for a box already out does not linger until the next "Start".
std::shared_ptr<const AnimatorController> DialogueController() {
    auto controller = std::make_shared<AnimatorController>("Dialogue");
    controller->AddTrigger("Start").AddTrigger("End").AddTrigger("SwitchMessage");
    controller->AddClip(AlphaClip("Out", 0)).AddClip(AlphaClip("In", 1));
    controller->AddState("Hidden", "Out").AddState("Shown", "In");
    controller->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrigger("Start")}, true);
    controller->AddAnyStateTransition("Hidden", {AnimatorCondition::IfTrigger("End")}, true);
    controller->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrigger("SwitchMessage")}, true);
    return controller;
}

std::shared_ptr<const AnimatorController> TopBarController() {
    auto controller = std::make_shared<AnimatorController>("TopBar");
    controller->AddBool("Show");
    controller->AddClip(AlphaClip("Out", 0)).AddClip(AlphaClip("In", 1));
    controller->AddState("Hidden", "Out").AddState("Shown", "In");
    controller->AddAnyStateTransition("Shown", {AnimatorCondition::IfTrue("Show")});
    controller->AddAnyStateTransition("Hidden", {AnimatorCondition::IfFalse("Show")});
    return controller;
}

// The overlay's own animator, shared with the opening view as its UI animator: the box is there unless
// the view is zoomed into an enclosure; the opening controls show while a box is open (Watch only for
// food), never while zoomed.
std::shared_ptr<const AnimatorController> BoxUiController() {
    auto controller = std::make_shared<AnimatorController>("BoxUI");
    controller->AddBool("Opening").AddBool("Hide").AddBool("Zoom").AddBool("NoBoxes").AddBool("Food");
    controller->AddTrigger("Open").AddTrigger("Skip").AddTrigger("Claim");
    const auto clip = [](std::string name, bool box, bool controls, bool watch) {
        const auto on = [](bool value) {
            return std::vector<engine::AnimationKey>{{0, {value ? 1.0F : 0.0F, 0, 0}}};
        };
        return AnimationClip(std::move(name), 0.1F)
            .Active("Box", on(box))
            .Active("BoxUI", on(controls))
            .Active("BoxUI/watch", on(watch));
    };
    controller->AddClip(clip("Idle", true, false, false))
        .AddClip(clip("OpenAnimal", true, true, false))
        .AddClip(clip("OpenFood", true, true, true))
        .AddClip(clip("Zoomed", false, false, false));
    controller->AddState("Idle", "Idle")
        .AddState("OpenAnimal", "OpenAnimal")
        .AddState("OpenFood", "OpenFood")
        .AddState("Zoomed", "Zoomed");
    controller->AddAnyStateTransition("Zoomed", {AnimatorCondition::IfTrue("Zoom")});
    controller->AddAnyStateTransition("OpenFood", {AnimatorCondition::IfFalse("Zoom"),
                                                   AnimatorCondition::IfTrue("Opening"),
                                                   AnimatorCondition::IfTrue("Food")});
    controller->AddAnyStateTransition("OpenAnimal", {AnimatorCondition::IfFalse("Zoom"),
                                                     AnimatorCondition::IfTrue("Opening"),
                                                     AnimatorCondition::IfFalse("Food")});
    controller->AddAnyStateTransition(
        "Idle", {AnimatorCondition::IfFalse("Zoom"), AnimatorCondition::IfFalse("Opening")});
    return controller;
}

engine::Animator& AddAnimator(GameObject& object, std::shared_ptr<const AnimatorController> controller) {
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(std::move(controller));
    return animator;
}

engine::Template ModelTemplate(std::string name) {
    return engine::Template(name, [](GameObject& root) { Child(root, "Body"); });
}

std::vector<Animal> Descriptors() {
    std::vector<Animal> animals;
    for (int i = 0; i < AnimalKindCount; ++i) {
        const auto kind = static_cast<zoo::AnimalKind>(i);
        const std::string name(AnimalKindName(kind));
        Animal animal;
        animal.name = name;
        animal.description = "A fun fact about the " + name + ".";
        animal.prefab = ModelTemplate(name + "Model");
        animal.rewardPrefab = ModelTemplate(name + "Reward");
        animal.animalKind = kind;
        animal.objectName = name;
        animals.push_back(std::move(animal));
    }
    return animals;
}

const std::vector<std::vector<zoo::AnimalKind>>& Layout() {
    using enum zoo::AnimalKind;
    static const std::vector<std::vector<zoo::AnimalKind>> layout = {
        {Zebra, Tiger, Hippo, Elephant},
        {Alpaca, Bear, Flamingo, Giraffe, Kangaroo, Lion, Monkey, Rhino, Turtle},
    };
    return layout;
}

engine::VirtualCamera& AddVirtualCamera(GameObject& parent, std::string name, Vector3 position,
                                        Vector3 target) {
    GameObject& object = Child(parent, std::move(name));
    object.GetTransform().SetPosition(position);
    object.GetTransform().LookAt(target);
    return object.AddComponent<engine::VirtualCamera>();
}

engine::FeedbackEffect& AddMark(GameObject& enclosure, std::string name) {
    GameObject& object = Child(enclosure, std::move(name));
    object.GetTransform().SetLocalPosition({0, 3, 0});
    return object.AddComponent<engine::FeedbackEffect>();
}

void BuildEnclosure(GameObject& island, zoo::AnimalKind kind, Vector3 position) {
    GameObject& object = Child(island, "Enclosure" + std::string(AnimalKindName(kind)));
    object.GetTransform().SetPosition(position);
    object.AddComponent<engine::Selectable>();
    object.AddComponent<engine::SelectionCollider>().SetSize({5, 2, 5});
    auto& view = object.AddComponent<EnclosureView>();
    view.animalKind = kind;
    for (int slot = 0; slot < 3; ++slot) {
        GameObject& slotObject = Child(object, "Slot" + std::to_string(slot));
        slotObject.GetTransform().SetLocalPosition({-1.5F + 1.5F * static_cast<float>(slot), 0, 0});
        Child(slotObject, "HUDAnchor").GetTransform().SetLocalPosition({0, 1.5F, 0});
        view.animalParents.emplace_back(slotObject.GetTransform());
    }
    view.Exclamation = &AddMark(object, "Exclamation");
    view.Skull = &AddMark(object, "Skull");
    view.Food = &AddMark(object, "Food");
    AddVirtualCamera(object, "Camera", position + Vector3{0, 5, -7}, position);
}

engine::Template HealthBarTemplate() {
    return engine::Template("HealthBar", [](GameObject& root) {
        auto& rect = root.AddComponent<engine::RectTransform>();
        rect.SetSizeDelta({200, 60});
        auto& hud = root.AddComponent<AnimalHUD>();
        GameObject& bar = UiAt(root, "Bar", {0.5F, 0.5F}, {200, 20});
        hud.image = &Child(bar, "Fill").AddComponent<engine::Image>();
        hud.feedButton = &ButtonAt(root, "feed", {0.5F, 0.5F}, {120, 50});
        hud.healButton = &ButtonAt(root, "heal", {0.5F, 0.5F}, {120, 50});
    });
}

engine::Template OfferEntryTemplate() {
    return engine::Template("Offer", [](GameObject& root) {
        root.AddComponent<engine::RectTransform>().SetSizeDelta({800, 300});
        auto& offer = root.AddComponent<OfferView>();
        GameObject& preview = UiAt(root, "Preview", {0.2F, 0.5F}, {200, 200});
        offer.renderImage = &preview.AddComponent<engine::RawImage>();
        offer.videoPlayer = &preview.AddComponent<engine::VideoPlayer>();
        offer.videoButton = &preview.AddComponent<engine::Button>();
        offer.button = &ButtonAt(root, "offer", {0.7F, 0.5F}, {300, 120});
        offer.title = &LabelAt(root, "Title", {0.6F, 0.8F});
        offer.description = &LabelAt(root, "Description", {0.6F, 0.2F});
    });
}

void RegisterPopups(engine::PopupCatalogue& catalogue) {
    engine::PopupSettings cardSettings;
    cardSettings.Modal = false;
    catalogue.Register(
        "EnclosurePopUp",
        engine::Template(
            "EnclosurePopUp",
            [](GameObject& root) {
                // A card in a strip at the top: the health bars below it stay within reach.
                auto& rect = root.AddComponent<engine::RectTransform>();
                rect.SetAnchors({0, 0.75F}, {1, 0.9F});
                rect.SetSizeDelta({0, 0});
                auto& view = root.AddComponent<EnclosurePopUpView>();
                view.animalNameTMP = &LabelAt(root, "Name", {0.5F, 0.8F});
                view.funFactTMP = &LabelAt(root, "FunFact", {0.5F, 0.5F});
                GameObject& bar = UiAt(root, "Progress", {0.5F, 0.2F}, {400, 30});
                view.progressor = &bar.AddComponent<engine::ProgressBar>();
                view.progressor->SetFillImage(&Child(bar, "Fill").AddComponent<engine::Image>());
                view.progressorText = &LabelAt(root, "Count", {0.8F, 0.2F});
                view.image =
                    &UiAt(root, "Picture", {0.15F, 0.5F}, {150, 150}).AddComponent<engine::RawImage>();
            }),
        cardSettings);
    catalogue.Register("EnclosureCompleted", engine::Template("EnclosureCompleted", [](GameObject& root) {
                           auto& view = root.AddComponent<EnclosureCompletedView>();
                           view.Amount = &LabelAt(root, "Amount", {0.5F, 0.7F});
                           view.AnimalEnclosure = &LabelAt(root, "AnimalEnclosure", {0.5F, 0.6F});
                           view.Description = &LabelAt(root, "Description", {0.5F, 0.5F});
                           AddCloseButton(root);
                       }));
    catalogue.Register(
        "FeedAnimals", engine::Template("FeedAnimals", [](GameObject& root) {
            root.AddComponent<FeedAnimalsView>().Button = &ButtonAt(root, "feed", {0.5F, 0.4F});
        }));
    catalogue.Register("NoBoxes", engine::Template("NoBoxes", [](GameObject& root) {
                           auto& view = root.AddComponent<NoBoxesView>();
                           view.countdownText = &LabelAt(root, "Countdown", {0.5F, 0.6F});
                           view.button = &ButtonAt(root, "offers", {0.5F, 0.4F});
                           AddCloseButton(root);
                       }));
    for (const char* name : {"NoFood", "NoVideos", "BoxesReward", "ComingSoon"}) {
        catalogue.Register(name, engine::Template(name, [](GameObject& root) { AddCloseButton(root); }));
    }
    catalogue.Register(
        "IslandCompleted", engine::Template("IslandCompleted", [](GameObject& root) {
            root.AddComponent<IslandCompleteView>().button = &ButtonAt(root, "next", {0.5F, 0.4F});
        }));
    catalogue.Register(
        "OfferWall", engine::Template("OfferWall", [](GameObject& root) {
            auto& view = root.AddComponent<OfferWallView>();
            view.offerView = OfferEntryTemplate();
            view.listRoot = &UiChild(root, "List", {0, 0.2F}, {1, 0.7F}, {0, 0}).GetTransform();
            view.title = &LabelAt(root, "Title", {0.5F, 0.8F});
            AddCloseButton(root);
        }));
}

VideoOfferDescriptor TestOffer() {
    VideoOfferDescriptor offer;
    offer.productName = "Sky Garden";
    offer.linkFormat = "https://offers.example.com/sky-garden?tag={0}&id={1}";
    offer.trackingId = "sky_offer";
    offer.videoClip = std::make_shared<engine::VideoClip>(
        "Preview", 8, 8, 10.0F, 2.0F, [](float, float, float) { return engine::Color::White(); });
    offer.renderTexture = std::make_shared<engine::RenderTexture>("OfferPreview", 8, 8);
    return offer;
}

std::filesystem::path MakeDataFolder() {
    std::random_device entropy;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zoo-flow-" + std::to_string(entropy()) + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Scene singletons are plain pointers or checked references, as their classes choose.
template <class T> T* Ptr(T* value) {
    return value;
}
template <class T> T* Ptr(const engine::Ref<T>& value) {
    return value.Get();
}

template <class T> T& Need(T* value, const std::string& what) {
    if (value == nullptr) {
        throw std::logic_error("test scene: " + what + " is missing");
    }
    return *value;
}

} // namespace

const std::vector<std::string>& DialogueLines() {
    return Lines;
}

std::string Revealed(int line) {
    return Lines.at(static_cast<std::size_t>(line)) + " ";
}

void AddAnimals(GameData& data, zoo::AnimalKind kind, int count) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    for (int i = 0; i < count; ++i) {
        enclosure.AddAnimal();
    }
}

void StarveAnimals(GameData& data, zoo::AnimalKind kind, engine::DateTime now, double hoursAgo) {
    EnclosureData& enclosure = Need(data.GetEnclosuresByAnimal(kind), std::string(AnimalKindName(kind)));
    enclosure.SetAnimalLifeExpiration(std::vector<engine::DateTime>(
        static_cast<std::size_t>(enclosure.MaxNumAnimals()), now.AddHours(-hoursAgo)));
}

TestScene::TestScene(TestSceneOptions options) : clock(options.Start), dataFolder(MakeDataFolder()) {
    stderrWasEnabled = engine::Log::StderrEnabled();
    // Quiet unless asked: ZOO_TEST_LOG=1 shows the game's log while debugging a test.
    engine::Log::SetStderrEnabled(std::getenv("ZOO_TEST_LOG") != nullptr);
    engine::Clock::SetCurrent(&clock);
    engine::Random::Shared().Seed(options.Seed);
    engine::Application::Settings settings;
    settings.ProductName = "Zoo Isles";
    settings.CompanyFolder = "ostrel";
    settings.ProductFolder = "zoo-isles";
    settings.DataFolder = dataFolder;
    settings.Version = "1.0.0";
    settings.DevelopmentBuild = false;
    application = std::make_unique<engine::Application>(settings);
    application->SetAddressOpener(engine::AddressOpener::Recording());
    WriteSavedGame(options);
    scene = std::make_unique<Scene>();
    runner = std::make_unique<engine::FrameRunner>(*scene, FrameSeconds);
    runner->AdvanceClockWithFrames(&clock);
    Build(options);
}

TestScene::~TestScene() {
    runner.reset();
    scene.reset();
    engine::Clock::SetCurrent(nullptr);
    engine::Log::SetStderrEnabled(stderrWasEnabled);
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
}

void TestScene::WriteSavedGame(const TestSceneOptions& options) const {
    if (!options.SavedGame && !options.SavedSnapshot) {
        return;
    }
    SaveLocation::SetSafeFilePath(SaveFilePath());
    GameData saved;
    if (options.SavedGame) {
        options.SavedGame(saved);
    }
    if (!options.SavedSnapshot) {
        SaveFile::Save(SaveFilePath(), saved);
        return;
    }
    sGameData snapshot(saved);
    options.SavedSnapshot(snapshot);
    GameData edited;
    edited.Load(snapshot);
    SaveFile::Save(SaveFilePath(), edited);
}

void TestScene::Build(const TestSceneOptions& options) {
    Scene& s = *scene;
    engine::Layers::Define(AnimalRenderer::LayerName);
    Scene::BuildScope scope(s);

    GameObject& events = s.CreateGameObject("EventSystem");
    events.AddComponent<engine::PointerRouter>();
    events.AddComponent<engine::TouchSelection>();
    s.CreateGameObject("ApplicationPump").AddComponent<engine::ApplicationPump>(application.get());

    GameObject& mainCamera = s.CreateGameObject("MainCamera");
    mainCamera.GetTransform().SetPosition({0, 30, -30});
    auto& camera = mainCamera.AddComponent<engine::Camera>();
    camera.SetMain(true);
    mainCamera.AddComponent<engine::CameraBrain>();

    // The camera manager and the island views come before the controller, which relies on their start.
    GameObject& cameras = s.CreateGameObject("Cameras");
    auto& manager = cameras.AddComponent<CameraPriorityManager>();
    manager.OverviewCam = &AddVirtualCamera(cameras, "OverviewCam", {50, 80, -60}, {50, 0, 0});
    manager.BoxOpenerAnimator =
        &AddAnimator(Child(cameras, "BoxOpenerAnimator"), ParameterController("Opener", {}));

    std::vector<engine::Ref<IslandView>> islands;
    for (int i = 0; i < 2; ++i) {
        GameObject& islandObject = s.CreateGameObject("Island" + std::to_string(i));
        islandObject.GetTransform().SetPosition(IslandCentre(i));
        auto& island = islandObject.AddComponent<IslandView>();
        island.islandId = i;
        island.camera = &AddVirtualCamera(islandObject, "IslandCam", IslandCentre(i) + Vector3{0, 30, -30},
                                          IslandCentre(i));
        // Only the first island's camera starts above the rest; InitCams raises it to 10.
        island.camera->SetPriority(i == 0 ? 10 : 0);
        island.animator = &AddAnimator(islandObject, ParameterController("Island", {"UnlockIsland"}));
        const auto& kinds = Layout()[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < kinds.size(); ++j) {
            BuildEnclosure(islandObject, kinds[j], EnclosurePosition(i, static_cast<int>(j)));
        }
        islands.emplace_back(island);
    }
    manager.InitialCam = islands[0]->camera;

    GameObject& hudCanvas = CanvasObject(s, "HUDCanvas", HudCanvasOrder);
    hudCanvas.AddComponent<engine::CanvasGroup>();
    auto& hud = hudCanvas.AddComponent<HUDCanvas>();
    hud.camera = &camera;
    hud.canvas = hudCanvas.GetComponent<engine::Canvas>();
    hud.prefab = HealthBarTemplate();
    auto& pointer = hudCanvas.AddComponent<MapPointer>();
    pointer.camera = &camera;
    pointer.canvas = hud.canvas;
    pointer.canvasScaler = hud.canvas;
    pointer.pointer =
        UiAt(hudCanvas, "Pointer", {0.5F, 0.5F}, {60, 60}).GetComponent<engine::RectTransform>();
    pointer.pointer->GetGameObject().AddComponent<engine::Image>().SetRaycastTarget(false);

    // The overlay and the opening view share their animators, so zooming closes the opening controls.
    GameObject& boxCanvas = CanvasObject(s, "BoxCanvas", BoxCanvasOrder);
    GameObject& overlay = Child(boxCanvas, "BoxOverlay");
    overlay.AddComponent<engine::CanvasGroup>();
    auto& uiAnimator = AddAnimator(overlay, BoxUiController());
    GameObject& opener = s.CreateGameObject("BoxOpener");
    auto& boxAnimator =
        AddAnimator(opener, ParameterController("Box", {"Opening"}, {"Open", "Skip", "Claim"}));
    auto& canvasView = overlay.AddComponent<CanvasOpenBoxView>();
    canvasView.uiAnimator = &uiAnimator;
    canvasView.boxAnimator = &boxAnimator;
    GameObject& progress = UiAt(overlay, "Progress", {0.5F, 0.45F}, {300, 24});
    canvasView.progressor = &progress.AddComponent<engine::Image>();
    canvasView.progressor->SetRaycastTarget(false);
    canvasView.progressorText = &LabelAt(overlay, "Counter", {0.5F, 0.48F});
    canvasView.boxTimerRoot = &UiAt(overlay, "TimerRoot", {0.5F, 0.42F}, {400, 60});
    canvasView.boxTimer = &LabelAt(*canvasView.boxTimerRoot, "Timer", {0.5F, 0.5F});
    GameObject& box = UiAt(overlay, "Box", {0.5F, 0.36F}, {180, 180});
    canvasView.EnoughPackages =
        &UiAt(box, "EnoughPackages", {0.5F, 0.5F}, {150, 150}).AddComponent<engine::Image>();
    canvasView.NoPackages = &UiAt(box, "NoPackages", {0.5F, 0.5F}, {150, 150}).AddComponent<engine::Image>();
    canvasView.EnoughPackages->SetRaycastTarget(false);
    canvasView.NoPackages->SetRaycastTarget(false);
    canvasView.particles = &Child(box, "Particles");
    box.AddComponent<engine::Image>();
    canvasView.BoxButton = &box.AddComponent<engine::Button>();
    canvasView.MoreBoxesbutton = &ButtonAt(overlay, "more-boxes", {0.85F, 0.36F});
    overlay.AddComponent<BoxQueueView>().button = canvasView.BoxButton;

    GameObject& boxUi = UiChild(overlay, "BoxUI", {0, 0}, {1, 1}, {0, 0});
    auto& openView = opener.AddComponent<OpenBoxView>();
    openView.boxAnimator = &boxAnimator;
    openView.boxUIAnimator = &uiAnimator;
    openView.animationParent = &Child(opener, "AnimationParent").GetTransform();
    openView.claimButton = &ButtonAt(boxUi, "claim", {0.3F, 0.28F});
    openView.multiplyButton = &ButtonAt(boxUi, "watch", {0.7F, 0.28F});
    openView.backButton = &ButtonAt(boxUi, "back", {0.5F, 0.22F});
    openView.skipButton = &ButtonAt(boxUi, "skip", {0.5F, 0.3F}, {60, 40});

    GameObject& topBarCanvas = CanvasObject(s, "TopBarCanvas", TopBarCanvasOrder);
    GameObject& topBarObject = UiChild(topBarCanvas, "TopBar", {0, 0.92F}, {1, 1}, {0, 0});
    topBarObject.AddComponent<engine::CanvasGroup>();
    auto& topBar = topBarObject.AddComponent<TopBarView>();
    topBar.topBarAnimator = &AddAnimator(topBarObject, TopBarController());
    GameObject& topProgress = UiAt(topBarObject, "Progress", {0.5F, 0.5F}, {400, 30});
    topBar.progressor = &topProgress.AddComponent<engine::ProgressBar>();
    topBar.progressor->SetFillImage(&Child(topProgress, "Fill").AddComponent<engine::Image>());
    topBar.progressText = &LabelAt(topBarObject, "ProgressText", {0.5F, 0.2F});
    topBar.foodCounter = &LabelAt(topBarObject, "Food", {0.85F, 0.5F});

    GameObject& dialogueCanvas = CanvasObject(s, "DialogueCanvas", DialogueCanvasOrder);
    GameObject& dialogueBox = UiChild(dialogueCanvas, "DialogueBox", {0, 0}, {1, 0.18F}, {0, 0});
    dialogueBox.AddComponent<engine::CanvasGroup>();
    dialogueBox.AddComponent<engine::Image>();
    auto& dialogue = dialogueBox.AddComponent<OnboardingDialogContent>();
    dialogue.dialogueContents = Lines;
    dialogue.OnboardingAnimator = &AddAnimator(dialogueBox, DialogueController());
    GameObject& text = UiAt(dialogueBox, "Text", {0.45F, 0.5F}, {800, 200});
    text.AddComponent<engine::TextLabel>();
    dialogue.typer = &text.AddComponent<TypewriterText>();
    engine::Ref<OnboardingDialogContent> dialogueRef(dialogue);
    ButtonAt(dialogueBox, "next", {0.9F, 0.3F}).OnClick.Add([dialogueRef] { dialogueRef->NextClicked(); });

    GameObject& popupCanvas = CanvasObject(s, "PopupCanvas", PopupCanvasOrder);
    RegisterPopups(popupCanvas.AddComponent<engine::PopupCatalogue>());
    GameObject& handlers = s.CreateGameObject("PopUpHandlers");
    handlers.AddComponent<EnclosurePopUpHandler>();
    handlers.AddComponent<EnclosureCompletedPopUpHandler>();
    handlers.AddComponent<FeedAnimalsPopUpHandler>();
    handlers.AddComponent<NoBoxesPopUpHandler>();
    handlers.AddComponent<NoFoodPopUpHandler>();
    handlers.AddComponent<NoVideoPopUpHandler>();
    handlers.AddComponent<IslandCompletedPopUpHandler>();
    handlers.AddComponent<OfferWallPopUpHandler>().offerWall = {TestOffer()};

    GameObject& focusObject = s.CreateGameObject("CameraFocus");
    auto& focus = focusObject.AddComponent<EnclosureCameraHandler>();
    focus.vcam = islands[0]->camera;
    focus.cloudAnimator = &AddAnimator(Child(focusObject, "Clouds"), ParameterController("Clouds", {"Show"}));

    GameObject& renderer = s.CreateGameObject("AnimalRenderer");
    renderer.GetTransform().SetPosition({0, -100, 0});
    renderer.AddComponent<AnimalRenderer>();

    GameObject& services = s.CreateGameObject("Services");
    services.AddComponent<platform::AdMediationPump>(ads);
    services.AddComponent<RewardedVideoManager>().Ads = &ads;
    services.AddComponent<NotificationsManager>().CreateAdapter =
        [](std::vector<platform::NotificationChannel> channels) {
            return std::make_unique<platform::MemoryNotificationAdapter>(std::move(channels));
        };

    // Above the popups: leaving an enclosure is always possible, and the blocker covers everything.
    GameObject& controls = CanvasObject(s, "ControlsCanvas", ControlsCanvasOrder);
    engine::Ref<EnclosureCameraHandler> focusRef(focus);
    ButtonAt(controls, "leave", {0.08F, 0.96F}, {120, 80}).OnClick.Add([focusRef] { focusRef->FocusOut(); });
    GameObject& blocker = UiChild(controls, "RaycasterBlocker", {0, 0}, {1, 1}, {0, 0});
    blocker.AddComponent<engine::Image>().SetColor(engine::Color::Clear());
    blocker.SetActive(false);

    GameObject& gameObject = s.CreateGameObject("Game");
    auto& game = gameObject.AddComponent<Game>();
    game.animalDescriptors = Descriptors();
    game.islandViews = islands;
    game.RaycasterBlocker = &blocker;
    game.FoodCan = ModelTemplate("FoodCan");
    game.FXFlies = ModelTemplate("Flies");
    game.FXHeal = ModelTemplate("Heal");
    if (options.ConfigureGame) {
        options.ConfigureGame(game);
    }
}

Game& TestScene::GetGame() const {
    return Need(scene->FindObjectOfType<Game>(), "the game controller");
}

GameData& TestScene::Data() const {
    return GetGame().Data();
}

void TestScene::Frames(int count) {
    runner->RunFrames(count);
}

void TestScene::Wait(double seconds) {
    runner->RunFor(seconds);
}

bool TestScene::IsOnScreen(const engine::GameObject& element) {
    return element.ActiveInHierarchy() && engine::PointerRouter::IsOnScreen(element);
}

bool TestScene::IsOnScreen(const engine::Component& component) {
    return IsOnScreen(component.GetGameObject());
}

void TestScene::Tap(const engine::GameObject& element) {
    if (!IsOnScreen(element)) {
        throw std::runtime_error("test scene: \"" + element.Name() +
                                 "\" is not on screen and cannot be tapped");
    }
    const std::optional<Vector2> point = engine::PointerRouter::ScreenPoint(element);
    engine::Input& input = Need(engine::Input::Of(*scene), "the scene's Input");
    input.PressFinger(0, *point);
    input.ReleaseFinger(0, *point);
    Frames(1);
}

void TestScene::Tap(const engine::Component& component) {
    Tap(component.GetGameObject());
}

void TestScene::TapEnclosure(zoo::AnimalKind kind) {
    const engine::Camera& camera = Need(engine::Camera::Main(), "the main camera");
    const Vector3 screen = camera.WorldToScreenPoint(Enclosure(kind).GetTransform().Position());
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(camera.PixelWidth()) ||
        screen.y > static_cast<float>(camera.PixelHeight())) {
        throw std::runtime_error("test scene: the " + std::string(AnimalKindName(kind)) +
                                 " enclosure is not on screen and cannot be tapped");
    }
    engine::Input& input = Need(engine::Input::Of(*scene), "the scene's Input");
    input.PressFinger(0, {screen.x, screen.y});
    input.ReleaseFinger(0, {screen.x, screen.y});
    Frames(1);
}

namespace {

engine::Button& ButtonOf(const engine::Ref<engine::Button>& button, const char* what) {
    return Need(button.Get(), what);
}

engine::Button& NamedButton(const Scene& scene, std::string_view path) {
    GameObject* object = scene.Find(path);
    return Need(object ? object->GetComponent<engine::Button>() : nullptr, std::string(path));
}

} // namespace

engine::Button& TestScene::BoxButton() const {
    return ButtonOf(Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").BoxButton, "the box button");
}

engine::Button& TestScene::ClaimButton() const {
    return ButtonOf(Need(scene->FindObjectOfType<OpenBoxView>(), "the opening view").claimButton, "Claim");
}

engine::Button& TestScene::WatchButton() const {
    return ButtonOf(Need(scene->FindObjectOfType<OpenBoxView>(), "the opening view").multiplyButton, "Watch");
}

engine::Button& TestScene::BackButton() const {
    return ButtonOf(Need(scene->FindObjectOfType<OpenBoxView>(), "the opening view").backButton, "Back");
}

engine::Button& TestScene::MoreBoxesButton() const {
    return ButtonOf(Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").MoreBoxesbutton, "more boxes");
}

engine::Button& TestScene::NextButton() const {
    return NamedButton(*scene, "DialogueCanvas/DialogueBox/next");
}

engine::Button& TestScene::LeaveButton() const {
    return NamedButton(*scene, "ControlsCanvas/leave");
}

engine::Button& TestScene::FeedButton(zoo::AnimalKind kind, int slot) const {
    AnimalHUD& bar = Need(Enclosure(kind).GetAnimalView(slot).AnimalHUD(), "the health bar");
    return ButtonOf(bar.feedButton, "the feed button");
}

engine::Button& TestScene::HealButton(zoo::AnimalKind kind, int slot) const {
    AnimalHUD& bar = Need(Enclosure(kind).GetAnimalView(slot).AnimalHUD(), "the health bar");
    return ButtonOf(bar.healButton, "the heal button");
}

engine::Button& TestScene::PopupButton(std::string_view popup, std::string_view button) const {
    engine::Popup& live =
        Need(engine::PopupCatalogue::Current().FindLive(popup), "popup " + std::string(popup));
    return Need(live.FindButton(button), "button " + std::string(button) + " of popup " + std::string(popup));
}

engine::PopupState TestScene::PopupStateOf(std::string_view name) const {
    const engine::Popup* live = engine::PopupCatalogue::Current().FindLive(name);
    return live ? live->State() : engine::PopupState::Hidden;
}

bool TestScene::IsPopupOnScreen(std::string_view name) const {
    const engine::PopupState state = PopupStateOf(name);
    return state == engine::PopupState::Showing || state == engine::PopupState::Visible;
}

std::string TestScene::DialogueText() const {
    GameObject& text = Need(scene->Find("DialogueCanvas/DialogueBox/Text"), "the dialogue text");
    return Need(text.GetComponent<engine::TextLabel>(), "the dialogue label").Text();
}

bool TestScene::IsDialogueShown() const {
    const OnboardingDialogContent& box = Need(OnboardingDialogContent::instance, "the dialogue box");
    return Need(box.OnboardingAnimator.Get(), "the dialogue animator").IsInState("Shown");
}

std::optional<zoo::AnimalKind> TestScene::Focused() const {
    const EnclosureCameraHandler& focus = Need(EnclosureCameraHandler::Instance, "the camera focus");
    return focus.IsFocused() ? std::optional<zoo::AnimalKind>(focus.ChosenAnimal()) : std::nullopt;
}

engine::VirtualCamera* TestScene::LiveCamera() const {
    const GameObject& mainCamera = Need(scene->Find("MainCamera"), "the main camera");
    return Need(mainCamera.GetComponent<engine::CameraBrain>(), "the camera brain").LiveCamera();
}

engine::VirtualCamera& TestScene::IslandCamera(int island) const {
    GameObject& object = Need(scene->Find("Island" + std::to_string(island)), "island view");
    return Need(object.GetComponent<IslandView>(), "island view").camera.operator*();
}

engine::Animator& TestScene::IslandAnimator(int island) const {
    GameObject& object = Need(scene->Find("Island" + std::to_string(island)), "island view");
    return Need(object.GetComponent<IslandView>(), "island view").animator.operator*();
}

EnclosureView& TestScene::Enclosure(zoo::AnimalKind kind) const {
    for (EnclosureView* view : scene->FindObjectsOfType<EnclosureView>(true)) {
        if (view->AnimalKind() == kind) {
            return *view;
        }
    }
    throw std::logic_error("test scene: no " + std::string(AnimalKindName(kind)) + " enclosure view");
}

engine::GameObject& TestScene::RaycasterBlocker() const {
    return Need(scene->Find("ControlsCanvas/RaycasterBlocker"), "the raycaster blocker");
}

std::string TestScene::BoxCounterText() const {
    return Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay").progressorText->Text();
}

bool TestScene::IsBoxCounterShown() const {
    const CanvasOpenBoxView& overlay = Need(Ptr(CanvasOpenBoxView::Instance), "the box overlay");
    const engine::CanvasGroup& group = Need(overlay.canvasGroup.Get(), "the box overlay's canvas group");
    return group.Alpha() == 1.0F && group.BlocksTouches() && group.Interactable();
}

bool TestScene::IsTopBarShown() const {
    const TopBarView& bar = Need(Ptr(TopBarView::Instance), "the top bar");
    return Need(bar.topBarAnimator.Get(), "the top bar's animator").GetBool("Show");
}

void TestScene::SkipIntro() {
    Wait(1);
    Tap(NextButton());
    Wait(1);
    Tap(NextButton());
    Wait(1.1);
}

zoo::AnimalKind TestScene::OpenBoxesUntilAnimal(int maxBoxes) {
    const OpenBoxView& openView = Need(scene->FindObjectOfType<OpenBoxView>(), "the opening view");
    for (int i = 0; i < maxBoxes; ++i) {
        Tap(BoxButton());
        const bool food = openView.GotFood();
        Tap(ClaimButton());
        if (!food) {
            return Need(EnclosureCameraHandler::Instance, "the camera focus").ChosenAnimal();
        }
    }
    throw std::runtime_error("test scene: no animal in " + std::to_string(maxBoxes) + " boxes");
}

void TestScene::OpenBoxesUntilFood(int maxBoxes) {
    const OpenBoxView& openView = Need(scene->FindObjectOfType<OpenBoxView>(), "the opening view");
    for (int i = 0; i < maxBoxes; ++i) {
        Tap(BoxButton());
        const bool food = openView.GotFood();
        Tap(ClaimButton());
        if (food) {
            return;
        }
        Tap(LeaveButton());
    }
    throw std::runtime_error("test scene: no food in " + std::to_string(maxBoxes) + " boxes");
}

} // namespace zoo::test
