/*
 * Gives a test a complete running game to poke at. The constructor installs a settable clock,
 * writes a save file and builds the object tree; the game then loads that file, and the test steps
 * frames, sends finger input and reads the parts through public pointers. The free functions make
 * the animators, UI objects and folders that the build is assembled from. Scene time and clock
 * time advance together in Frames, so timers follow the frames a test runs. The scene owns the
 * objects, and the destructor takes it down before the clock and the folder.
 */
#pragma once

// A small headless scene with the components the views and popups work with, built in
// one build scope the way the scene builder does (fields set before any Awake). Used by the views and
// popups suites; everything goes through the engine: frames, the Input queue, the pointer router, touch
// selection, animators, tweens and the popup catalogue.

#include "engine/AddressOpener.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/FeedbackEffect.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PointerRouter.h"
#include "engine/Popup.h"
#include "engine/PopupCatalogue.h"
#include "engine/ProgressBar.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Selectable.h"
#include "engine/SelectionCollider.h"
#include "engine/SettableClock.h"
#include "engine/TextLabel.h"
#include "engine/TouchSelection.h"
#include "engine/VirtualCamera.h"
#include "flow/Animal.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "platform/AdMediation.h"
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
#include "services/OfferWallPopUpHandler.h"
#include "services/OfferWallView.h"
#include "services/RewardedVideoManager.h"
#include "state/AnimalKind.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "views/AnimalHUD.h"
#include "views/BoxQueueView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"
#include "views/MapPointer.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace zoo::testing {

// Used for both the scene step and the clock, so that the two stay in step.
inline constexpr double FrameSeconds = 1.0 / 60.0;

// An animator controller with the given parameters and `clips` empty clips (the animal views count
// clips); the one state drives nothing.
struct ControllerRecipe {
    // The recipes are written as brace lists, so the order of these fields matters: {{"Show"}, {},
    // {}} declares one bool, no triggers and no integers.
    std::vector<std::string> bools;
    std::vector<std::string> triggers;
    std::vector<std::string> integers;
    // Left out of a recipe, it stays 0 and the controller gets no clips.
    int clips = 0;
};

inline std::shared_ptr<const engine::AnimatorController> MakeController(const std::string& name,
                                                                        const ControllerRecipe& recipe) {
    auto controller = std::make_shared<engine::AnimatorController>(name);
    for (const auto& b : recipe.bools) {
        controller->AddBool(b);
    }
    for (const auto& t : recipe.triggers) {
        controller->AddTrigger(t);
    }
    for (const auto& i : recipe.integers) {
        controller->AddInteger(i);
    }
    // Clip names count from 0: with clips = 9 the controller gets clip0 to clip8, each 1 second
    // long.
    for (int c = 0; c < recipe.clips; ++c) {
        controller->AddClip(engine::AnimationClip("clip" + std::to_string(c), 1.0F));
    }
    controller->AddState("Idle");
    // Handed out as a pointer to const: parameters, clips and states have to be added above.
    return controller;
}

inline engine::Animator& AddAnimator(engine::GameObject& object, const std::string& name,
                                     const ControllerRecipe& recipe) {
    auto& animator = object.AddComponent<engine::Animator>();
    // Within a build scope the controller is in place before the animator wakes.
    animator.SetController(MakeController(name, recipe));
    return animator;
}

// A UI object under `parent`, anchored at the parent's centre.
inline engine::GameObject& Ui(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                              engine::Vector2 position = {}, engine::Vector2 size = {100, 100}) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    // Added here so that callers can fetch the rect from the returned object. With the default
    // position and size, siblings lie on top of each other at the parent's centre.
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

inline engine::Button& UiButton(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                                engine::Vector2 position, engine::Vector2 size = {120, 80}) {
    engine::GameObject& object = Ui(scene, name, parent, position, size);
    // The image gives the button an area that a touch can hit.
    object.AddComponent<engine::Image>();
    return object.AddComponent<engine::Button>();
}

inline engine::TextLabel& UiLabel(engine::Scene& scene, const std::string& name, engine::Transform& parent) {
    return Ui(scene, name, parent).AddComponent<engine::TextLabel>();
}

// A fresh folder for one test's data (save file, preferences).
inline std::filesystem::path FreshDataFolder() {
    // The process id keeps test programs that run side by side apart, and the counter keeps worlds
    // within one process apart: process 4711 gets zoo-views-4711-0, then zoo-views-4711-1. The
    // counter is atomic, so two threads cannot draw the same number.
    static std::atomic<int> counter{0};
    auto folder = std::filesystem::temp_directory_path() /
                  ("zoo-views-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run could carry its save into this
    // test. The folder is only cleared here; WriteSave creates it.
    std::filesystem::remove_all(folder);
    return folder;
}

// Options of the world; the defaults give a finished onboarding on a new game.
struct WorldOptions {
    // Put into the data before prepare runs, so prepare can still overwrite it.
    int tutorialStep = 8;
    // Applied to the saved new game before the scene starts (animals, food, boxes ...).
    std::function<void(GameData&)> prepare;
    // The enclosure views of island 0 to build, in layout order (Zebra, Tiger, Hippo, Elephant).
    int enclosureViews = 1;
    // Popups destroyed after hiding instead of kept.
    bool destroyPopupsAfterHide = false;
};

// The whole world of the views and popups: the UI canvas with its router and popup catalogue, the box
// overlay and opening sequence, the top bar, the camera focus and its manager, one island view with
// enclosure views, the health overlay and pointer, the animal renderer, every popup handler and the
// game controller, which loads the prepared save file and wires everything at start.
class ZooTestWorld {
public:
    explicit ZooTestWorld(WorldOptions options = {}) : dataFolder(FreshDataFolder()) {
        // Installed before the application and the scene's objects are made, so that what they
        // read from the current clock is test time.
        engine::Clock::SetCurrent(&clock);
        // A fixed starting time makes countdowns and saved times come out the same on each run.
        clock.Set(engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc));
        application = std::make_unique<engine::Application>(engine::Application::Settings{
            "Zoo Isles Test", "ostrel-test", "zoo-isles-test", dataFolder, "1.0.0", false});
        application->SetAddressOpener(engine::AddressOpener::Recording());
        // Has to precede Build and the first frame: the game loads this file when it starts.
        WriteSave(options);
        // The build scope inside ends when this call returns, so by the next line the components
        // have woken.
        Build(options);
        // The router adds the Input when it wakes, at the end of the build.
        input = scene->FindObjectOfType<engine::Input>();
    }

    ~ZooTestWorld() {
        // Destroyed first, by hand, while the clock is still installed, the data folder still
        // exists and the ads object is still alive; components may use them as they go.
        scene.reset();
        // The engine holds a plain pointer to the clock member, which must not outlast this
        // object.
        engine::Clock::SetCurrent(nullptr);
        // With an error code the removal reports a failure instead of throwing out of the
        // destructor; a folder that cannot be removed is left behind.
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }

    // The engine's clock pointer and the ad components refer to members of this very object, so it
    // must stay where it was built. Declaring the copies deleted also means that no move
    // operations are generated.
    ZooTestWorld(const ZooTestWorld&) = delete;
    ZooTestWorld& operator=(const ZooTestWorld&) = delete;

    engine::Scene& Scene() { return *scene; }
    // The running game's data, not the copy that WriteSave put on disk.
    GameData& Data() { return game->Data(); }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The scene steps first, so code in a frame sees the time before that frame's advance.
            // After 60 frames the clock has moved by about one second; a count of 0 or less does
            // nothing.
            scene->Step(FrameSeconds);
            clock.Advance(engine::TimeSpan::FromSeconds(FrameSeconds));
        }
    }
    void RunFor(double seconds) {
        // Rounds to the nearest whole frame: 0.1 s is 6 frames, and 0.04 s, or 2.4 frames, becomes
        // 2.
        const int frames = static_cast<int>(seconds / FrameSeconds + 0.5);
        // Runs at least one frame, so RunFor(0) still lets pending work happen.
        Frames(frames < 1 ? 1 : frames);
    }

    // A press and release of finger 0 at a UI object's screen point, through the input path.
    void Tap(const engine::GameObject& element) {
        // Has no value if the element is on no canvas. The fatal assertions below leave only this
        // method, which therefore returns void; the calling test goes on without the tap unless it
        // checks for the failure itself.
        const auto point = engine::PointerRouter::ScreenPoint(element);
        ASSERT_TRUE(point.has_value()) << element.Name() << " is not on a canvas";
        ASSERT_TRUE(engine::PointerRouter::IsOnScreen(element)) << element.Name() << " is not on screen";
        // Press and release are both queued before the single frame, so that one frame has to
        // handle the whole tap.
        input->PressFinger(0, *point);
        input->ReleaseFinger(0, *point);
        Frames(1);
    }

    // A finger that presses on a world point, moves by `movement` over a few frames and lifts.
    void Drag(engine::Vector3 world, engine::Vector2 movement, int steps = 3) {
        // The main camera turns the world point into screen pixels; the depth in z is dropped. The
        // point is taken once, so the finger does not follow a camera that moves during the drag.
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        engine::Vector2 at{screen.x, screen.y};
        input->PressFinger(0, at);
        // A frame of its own for the press, so that the moves arrive as later events and not
        // together with it.
        Frames(1);
        for (int i = 0; i < steps; ++i) {
            // Equal shares of the movement: {90, 0} in 3 steps moves 30 pixels a frame, and the
            // whole drag takes 5 frames with the press and the lift. With steps of 0 the loop is
            // skipped and the finger lifts where it pressed.
            at += movement / static_cast<float>(steps);
            input->MoveFinger(0, at);
            Frames(1);
        }
        input->ReleaseFinger(0, at);
        Frames(1);
    }

    // Null if no popup of that name is alive. The name is the one given to Register.
    engine::Popup* LivePopup(const std::string& name) { return catalogue->FindLive(name); }
    bool IsPopupOnScreen(const std::string& name) {
        engine::Popup* popup = LivePopup(name);
        // Either state is enough, and a popup that is not alive counts as off screen. The null
        // test has to come first.
        return popup != nullptr && (popup->IsShowing() || popup->IsVisible());
    }

    // Members are destroyed in reverse order, so the clock, the ads and the application, declared
    // before the scene, outlive it even without the explicit reset in the destructor.
    engine::SettableClock clock;
    // The pump and the video manager in the scene work on this one object, so a test can steer
    // both through it.
    platform::AdMediation ads;
    std::filesystem::path dataFolder;
    std::unique_ptr<engine::Application> application;
    // Made empty before the constructor's body runs; the objects are added later, in Build.
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();

    // Plain pointers into the scene, which owns the objects. Build sets them, apart from input,
    // and each one dangles once its object is destroyed.
    Game* game = nullptr;
    engine::Input* input = nullptr;
    engine::Canvas* uiCanvas = nullptr;
    engine::PopupCatalogue* catalogue = nullptr;
    engine::Camera* mainCamera = nullptr;
    CanvasOpenBoxView* overlay = nullptr;
    OpenBoxView* openBox = nullptr;
    BoxQueueView* boxQueue = nullptr;
    TopBarView* topBar = nullptr;
    EnclosureCameraHandler* focus = nullptr;
    HUDCanvas* hud = nullptr;
    MapPointer* mapPointer = nullptr;
    AnimalRenderer* renderer = nullptr;
    // In layout order, so index 0 is the zebra and index 1 the tiger, with as many entries as the
    // options ask for, up to four.
    std::vector<EnclosureView*> enclosures;

    // Box overlay parts.
    engine::Animator* overlayUiAnimator = nullptr;
    engine::Animator* overlayBoxAnimator = nullptr;
    engine::Image* boxesBar = nullptr;
    engine::TextLabel* boxesCounter = nullptr;
    engine::TextLabel* boxTimer = nullptr;
    engine::GameObject* boxTimerRoot = nullptr;
    engine::Image* enoughPackages = nullptr;
    engine::Image* noPackages = nullptr;
    engine::GameObject* sparkles = nullptr;
    // Shared by the overlay and the box queue.
    engine::Button* boxButton = nullptr;
    engine::Button* moreBoxesButton = nullptr;
    // Opening sequence parts.
    engine::Animator* boxAnimator = nullptr;
    engine::Animator* boxUiAnimator = nullptr;
    engine::Transform* animationParent = nullptr;
    engine::Button* claimButton = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* skipButton = nullptr;
    // Wired to the opening sequence as its multiplyButton.
    engine::Button* watchButton = nullptr;
    // Top bar parts.
    engine::Animator* topBarAnimator = nullptr;
    engine::ProgressBar* islandBar = nullptr;
    engine::TextLabel* islandText = nullptr;
    engine::TextLabel* foodText = nullptr;

private:
    void WriteSave(const WorldOptions& options) {
        std::filesystem::create_directories(dataFolder);
        GameData data;
        data.TutorialStep = options.tutorialStep;
        // Calling an empty function would throw, and most of the defaults of the world need no
        // preparation.
        if (options.prepare) {
            options.prepare(data);
        }
        // The file name has to be the one the game loads, or the prepared data would have no
        // effect.
        SaveFile::Save(dataFolder / "gsf.bin", data);
    }

    // The texts are derived from the kind's name, so a test can work out what to expect: a kind
    // named Zebra gets the description "Fun fact about Zebra" and the object name "ZebraAsset".
    static Animal Descriptor(AnimalKind kind) {
        Animal animal;
        animal.name = std::string(AnimalKindName(kind));
        animal.description = "Fun fact about " + animal.name;
        animal.animalKind = kind;
        animal.objectName = animal.name + "Asset";
        // The model adds nothing to its root object; the tests need an object to exist, not a
        // mesh.
        animal.prefab = engine::Template(animal.name + "Model", [](engine::GameObject&) {});
        // The reward starts one unit above its parent, with a Mesh child that is switched off. A
        // Mesh found active later has therefore been switched on by the code under test.
        animal.rewardPrefab = engine::Template(animal.name + "Reward", [](engine::GameObject& root) {
            root.GetTransform().SetLocalPosition({0, 1, 0});
            root.GetScene().CreateGameObject("Mesh", &root.GetTransform()).SetActive(false);
        });
        return animal;
    }

    void RegisterPopups(const WorldOptions& options) {
        engine::PopupSettings settings;
        settings.DestroyAfterHide = options.destroyPopupsAfterHide;
        // Showing and hiding take 0.1 s each, about 6 frames, so a test can run through both
        // quickly.
        settings.ShowSeconds = 0.1F;
        settings.HideSeconds = 0.1F;
        // The parts each popup root needs. The templates below capture this lambda by value
        // because they can run long after this method has returned; a reference would dangle.
        const auto popupRoot = [](engine::GameObject& root) {
            root.AddComponent<engine::RectTransform>().Stretch();
            root.AddComponent<engine::CanvasGroup>();
        };
        // Registering stores a recipe under a name. The labels and images are made when the
        // template runs, from the scene of the root it is given, so each popup instance gets its
        // own.
        catalogue->Register(
            "EnclosurePopUp",
            engine::Template(
                "EnclosurePopUp",
                [popupRoot](engine::GameObject& root) {
                    popupRoot(root);
                    engine::Scene& s = root.GetScene();
                    auto& view = root.AddComponent<EnclosurePopUpView>();
                    view.animalNameTMP = &UiLabel(s, "Name", root.GetTransform());
                    view.funFactTMP = &UiLabel(s, "FunFact", root.GetTransform());
                    auto& fill = Ui(s, "Fill", root.GetTransform()).AddComponent<engine::Image>();
                    auto& bar = Ui(s, "Bar", root.GetTransform()).AddComponent<engine::ProgressBar>();
                    // The progress bar draws through a separate image, which has to be linked to
                    // it by hand.
                    bar.SetFillImage(&fill);
                    view.progressor = &bar;
                    view.progressorText = &UiLabel(s, "Count", root.GetTransform());
                    view.image = &Ui(s, "Picture", root.GetTransform()).AddComponent<engine::RawImage>();
                }),
            settings);
        catalogue->Register("EnclosureCompleted",
                            engine::Template("EnclosureCompleted",
                                             [popupRoot](engine::GameObject& root) {
                                                 popupRoot(root);
                                                 engine::Scene& s = root.GetScene();
                                                 auto& view = root.AddComponent<EnclosureCompletedView>();
                                                 view.Amount = &UiLabel(s, "Amount", root.GetTransform());
                                                 view.AnimalEnclosure =
                                                     &UiLabel(s, "AnimalEnclosure", root.GetTransform());
                                                 view.Description =
                                                     &UiLabel(s, "Description", root.GetTransform());
                                             }),
                            settings);
        catalogue->Register(
            "NoBoxes",
            engine::Template("NoBoxes",
                             [popupRoot](engine::GameObject& root) {
                                 popupRoot(root);
                                 engine::Scene& s = root.GetScene();
                                 auto& view = root.AddComponent<NoBoxesView>();
                                 view.countdownText = &UiLabel(s, "Countdown", root.GetTransform());
                                 // The button spans -340 to -260 in y, clear of the countdown
                                 // label, which covers -50 to 50 around the centre. A tap on it
                                 // cannot land on the label.
                                 view.button = &UiButton(s, "offers", root.GetTransform(), {0, -300});
                             }),
            settings);
        // These four need no more than a close button, so they share one layout and differ only in
        // the name they are registered under.
        for (const char* plain : {"NoFood", "NoVideos", "BoxesReward", "ComingSoon"}) {
            catalogue->Register(
                plain,
                engine::Template(
                    plain,
                    [popupRoot](engine::GameObject& root) {
                        popupRoot(root);
                        auto& closer = root.AddComponent<ComebackSoonPopUp>();
                        closer.Button = &UiButton(root.GetScene(), "close", root.GetTransform(), {0, -300});
                    }),
                settings);
        }
        catalogue->Register(
            "FeedAnimals",
            engine::Template(
                "FeedAnimals",
                [popupRoot](engine::GameObject& root) {
                    popupRoot(root);
                    auto& view = root.AddComponent<FeedAnimalsView>();
                    view.Button = &UiButton(root.GetScene(), "feed", root.GetTransform(), {0, -300});
                }),
            settings);
        catalogue->Register(
            "IslandCompleted",
            engine::Template(
                "IslandCompleted",
                [popupRoot](engine::GameObject& root) {
                    popupRoot(root);
                    auto& view = root.AddComponent<IslandCompleteView>();
                    view.button = &UiButton(root.GetScene(), "next", root.GetTransform(), {0, -300});
                }),
            settings);
        catalogue->Register("OfferWall",
                            engine::Template("OfferWall",
                                             [popupRoot](engine::GameObject& root) {
                                                 popupRoot(root);
                                                 engine::Scene& s = root.GetScene();
                                                 auto& view = root.AddComponent<OfferWallView>();
                                                 view.title = &UiLabel(s, "Title", root.GetTransform());
                                                 // Starts as an empty container; the entries below it
                                                 // come from the running code.
                                                 view.listRoot =
                                                     &Ui(s, "List", root.GetTransform()).GetTransform();
                                             }),
                            settings);
    }

    engine::Template HealthBarTemplate() {
        // A template and not an object: the overlay can build one bar after another from it, each
        // with its own image and buttons.
        return engine::Template("HealthBar", [](engine::GameObject& root) {
            engine::Scene& s = root.GetScene();
            root.AddComponent<engine::RectTransform>().SetSizeDelta({200, 60});
            auto& hud = root.AddComponent<AnimalHUD>();
            engine::GameObject& barObject = Ui(s, "Bar", root.GetTransform(), {}, {200, 30});
            hud.image = &Ui(s, "Fill", barObject.GetTransform(), {}, {200, 30}).AddComponent<engine::Image>();
            // Feed and heal have the same place and size, so a tap there can tell them apart only
            // while one of them is switched off.
            hud.feedButton = &UiButton(s, "Feed", root.GetTransform(), {0, 40}, {60, 40});
            hud.healButton = &UiButton(s, "Heal", root.GetTransform(), {0, 40}, {60, 40});
        });
    }

    void Build(const WorldOptions& options) {
        engine::Scene& s = *scene;
        // Must be a named variable that lives to the end of the method. A temporary would end at
        // once, and components would wake with their fields still unset.
        engine::Scene::BuildScope build(s);

        // The world camera, looking down at the island from the south.
        engine::GameObject& cameraObject = s.CreateGameObject("MainCamera");
        // Ten up and ten back gives a view 45 degrees downwards onto the origin. The position is
        // set before LookAt, which works out the direction from it.
        cameraObject.GetTransform().SetPosition({0, 10, -10});
        cameraObject.GetTransform().LookAt({0, 0, 0});
        mainCamera = &cameraObject.AddComponent<engine::Camera>();
        // Camera::Main() has to find this camera; Drag uses it to turn world points into screen
        // points.
        mainCamera->SetMain(true);
        s.CreateGameObject("Touch").AddComponent<engine::TouchSelection>();

        // The UI canvas with its router and popup catalogue (popups drawn over everything else on it).
        engine::GameObject& uiObject = s.CreateGameObject("UI");
        uiCanvas = &uiObject.AddComponent<engine::Canvas>();
        // The three canvases are ranked by sort order: the UI at 0, the pointer at 5 and the
        // health overlay at 10.
        uiCanvas->SetSortOrder(0);
        auto& router = uiObject.AddComponent<engine::PointerRouter>();
        (void)router;
        engine::Transform& ui = uiObject.GetTransform();

        // The box overlay.
        engine::GameObject& overlayObject = Ui(s, "BoxOverlay", ui, {}, {1080, 1920});
        overlayObject.AddComponent<engine::CanvasGroup>();
        // The parameter names in these recipes have to match the ones the views set on their
        // animators.
        overlayUiAnimator =
            &AddAnimator(overlayObject, "OverlayUI", {{"Opening", "Hide", "Zoom", "NoBoxes"}, {}, {}});
        // Made here because the overlay needs its animator; the box queue is added to the same
        // object further down.
        engine::GameObject& boxObject = s.CreateGameObject("Box");
        overlayBoxAnimator = &AddAnimator(boxObject, "Box", {{"Opening"}, {"Open", "Skip", "Claim"}, {}});
        overlay = &overlayObject.AddComponent<CanvasOpenBoxView>();
        overlay->uiAnimator = overlayUiAnimator;
        overlay->boxAnimator = overlayBoxAnimator;
        boxesBar = &Ui(s, "BoxesBar", overlayObject.GetTransform(), {0, 700}).AddComponent<engine::Image>();
        overlay->progressor = boxesBar;
        boxesCounter = &UiLabel(s, "BoxesCounter", overlayObject.GetTransform());
        overlay->progressorText = boxesCounter;
        boxTimerRoot = &Ui(s, "TimerRoot", overlayObject.GetTransform(), {0, 600});
        overlay->boxTimerRoot = boxTimerRoot;
        // The label is a child of the timer root, so switching the root off hides it as well.
        boxTimer = &UiLabel(s, "Timer", boxTimerRoot->GetTransform());
        overlay->boxTimer = boxTimer;
        enoughPackages = &Ui(s, "Enough", overlayObject.GetTransform()).AddComponent<engine::Image>();
        // Both package pictures lie at the centre of the screen; without this they would catch
        // touches meant for what is behind them.
        enoughPackages->SetRaycastTarget(false);
        noPackages = &Ui(s, "None", overlayObject.GetTransform()).AddComponent<engine::Image>();
        noPackages->SetRaycastTarget(false);
        overlay->EnoughPackages = enoughPackages;
        overlay->NoPackages = noPackages;
        sparkles = &s.CreateGameObject("Sparkles", &overlayObject.GetTransform());
        overlay->particles = sparkles;
        // Covers -150 to 150 in x and -350 to -50 in y, below the parts that sit at the centre.
        boxButton = &UiButton(s, "BoxButton", overlayObject.GetTransform(), {0, -200}, {300, 300});
        overlay->BoxButton = boxButton;
        moreBoxesButton = &UiButton(s, "MoreBoxes", overlayObject.GetTransform(), {400, 800});
        overlay->MoreBoxesbutton = moreBoxesButton;

        // The box and its opening sequence; its controls sit on the UI canvas.
        boxQueue = &boxObject.AddComponent<BoxQueueView>();
        // The same button the overlay got, so one tap concerns both components.
        boxQueue->button = boxButton;
        engine::GameObject& openerObject = s.CreateGameObject("Opener");
        // Has the same parameters as the overlay's box animator but is a separate animator, so a
        // test can look at the two independently.
        boxAnimator = &AddAnimator(openerObject, "OpenBox", {{"Opening"}, {"Open", "Skip", "Claim"}, {}});
        engine::GameObject& controls = Ui(s, "BoxControls", ui, {}, {1080, 1920});
        // The controls have their own animator as well, with a Food bool that the box animator
        // lacks.
        boxUiAnimator =
            &AddAnimator(controls, "OpenBoxUI", {{"Opening", "Food"}, {"Open", "Skip", "Claim"}, {}});
        openBox = &openerObject.AddComponent<OpenBoxView>();
        openBox->boxAnimator = boxAnimator;
        openBox->boxUIAnimator = boxUiAnimator;
        animationParent = &s.CreateGameObject("AnimationParent", &openerObject.GetTransform()).GetTransform();
        openBox->animationParent = animationParent;
        // The four controls stand in a row 200 units apart and are 120 wide, which leaves gaps of
        // 80. A tap at the centre of one cannot hit its neighbour.
        claimButton = &UiButton(s, "claim", controls.GetTransform(), {-300, -800});
        backButton = &UiButton(s, "back", controls.GetTransform(), {-100, -800});
        skipButton = &UiButton(s, "skip", controls.GetTransform(), {100, -800});
        watchButton = &UiButton(s, "watch", controls.GetTransform(), {300, -800});
        openBox->claimButton = claimButton;
        openBox->backButton = backButton;
        openBox->skipButton = skipButton;
        openBox->multiplyButton = watchButton;

        // The top bar.
        engine::GameObject& topObject = Ui(s, "TopBar", ui, {0, 900}, {1080, 120});
        topBarAnimator = &AddAnimator(topObject, "TopBar", {{"Show"}, {}, {}});
        topBar = &topObject.AddComponent<TopBarView>();
        topBar->topBarAnimator = topBarAnimator;
        auto& islandFill = Ui(s, "IslandFill", topObject.GetTransform()).AddComponent<engine::Image>();
        islandBar = &Ui(s, "IslandBar", topObject.GetTransform()).AddComponent<engine::ProgressBar>();
        islandBar->SetFillImage(&islandFill);
        topBar->progressor = islandBar;
        islandText = &UiLabel(s, "IslandText", topObject.GetTransform());
        topBar->progressText = islandText;
        foodText = &UiLabel(s, "FoodText", topObject.GetTransform());
        topBar->foodCounter = foodText;

        // The guide's dialogue box (normal play only hides it).
        engine::GameObject& dialogue = s.CreateGameObject("Dialogue");
        auto& dialogueContent = dialogue.AddComponent<OnboardingDialogContent>();
        dialogueContent.OnboardingAnimator =
            &AddAnimator(dialogue, "Dialogue", {{}, {"Start", "End", "SwitchMessage"}, {}});
        for (int line = 0; line < 8; ++line) {
            dialogueContent.dialogueContents.push_back("Guide line " + std::to_string(line));
        }
        auto& typer = dialogue.AddComponent<TypewriterText>();
        typer.textmesh = &dialogue.AddComponent<engine::TextLabel>();
        dialogueContent.typer = &typer;

        // The popup catalogue, over the rest of the UI.
        engine::GameObject& popups = Ui(s, "Popups", ui, {}, {1080, 1920});
        // Replaces the fixed size given to Ui, so that the popup area fills its canvas.
        popups.GetComponent<engine::RectTransform>()->Stretch();
        catalogue = &popups.AddComponent<engine::PopupCatalogue>();
        RegisterPopups(options);

        // Cameras and focus.
        engine::GameObject& managers = s.CreateGameObject("Cameras");
        auto& manager = managers.AddComponent<CameraPriorityManager>();
        // The manager is handed its two general cameras here; the island and enclosure cameras are
        // made next to the objects they show.
        manager.InitialCam =
            &s.CreateGameObject("IslandCam", &managers.GetTransform()).AddComponent<engine::VirtualCamera>();
        manager.OverviewCam = &s.CreateGameObject("OverviewCam", &managers.GetTransform())
                                   .AddComponent<engine::VirtualCamera>();
        engine::GameObject& focusObject = s.CreateGameObject("Focus");
        focus = &focusObject.AddComponent<EnclosureCameraHandler>();
        focus->cloudAnimator = &AddAnimator(focusObject, "Clouds", {{"Show"}, {}, {}});

        // The popup handlers and the renderer.
        engine::GameObject& handlers = s.CreateGameObject("PopUpHandlers");
        handlers.AddComponent<EnclosurePopUpHandler>();
        handlers.AddComponent<EnclosureCompletedPopUpHandler>();
        handlers.AddComponent<NoBoxesPopUpHandler>();
        handlers.AddComponent<NoFoodPopUpHandler>();
        handlers.AddComponent<NoVideoPopUpHandler>();
        handlers.AddComponent<FeedAnimalsPopUpHandler>();
        handlers.AddComponent<IslandCompletedPopUpHandler>();
        handlers.AddComponent<OfferWallPopUpHandler>();
        renderer = &s.CreateGameObject("AnimalRenderer").AddComponent<AnimalRenderer>();

        // Island 0 with its first enclosure views, in layout order, spaced along x.
        engine::GameObject& islandObject = s.CreateGameObject("Island0");
        auto& island = islandObject.AddComponent<IslandView>();
        island.camera = &s.CreateGameObject("Island0Cam", &islandObject.GetTransform())
                             .AddComponent<engine::VirtualCamera>();
        // Each island gets its own animator with the UnlockIsland bool, so unlocking one can be
        // seen apart from the other.
        island.animator = &AddAnimator(islandObject, "Island0", {{"UnlockIsland"}, {}, {}});
        const AnimalKind layout[] = {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo,
                                     AnimalKind::Elephant};
        // Limited to the four kinds in the layout: asking for 6 builds 4, and 0 builds none.
        for (int e = 0; e < options.enclosureViews && e < 4; ++e) {
            // The centres lie at x = -3, -1, 1 and 3. The colliders are 1.5 wide, so neighbours
            // keep a gap of 0.5 and a touch cannot select two of them.
            enclosures.push_back(
                &BuildEnclosure(s, islandObject.GetTransform(), layout[e], {-3.0F + 2.0F * e, 0, 0}));
        }

        // The health overlay and the onboarding pointer on a canvas of their own.
        engine::GameObject& hudObject = s.CreateGameObject("HUD");
        auto& hudCanvas = hudObject.AddComponent<engine::Canvas>();
        hudCanvas.SetSortOrder(10);
        hudObject.AddComponent<engine::CanvasGroup>();
        hud = &hudObject.AddComponent<HUDCanvas>();
        hud->camera = mainCamera;
        hud->canvas = &hudCanvas;
        // Set before the overlay wakes, so the recipe is there by the time a bar is needed.
        hud->prefab = HealthBarTemplate();
        engine::GameObject& pointerCanvasObject = s.CreateGameObject("PointerCanvas");
        auto& pointerCanvas = pointerCanvasObject.AddComponent<engine::Canvas>();
        pointerCanvas.SetSortOrder(5);
        engine::GameObject& pointerObject =
            Ui(s, "Pointer", pointerCanvasObject.GetTransform(), {}, {40, 40});
        auto& pointerImage = pointerObject.AddComponent<engine::Image>();
        // The pointer is drawn near the thing it points at and must not catch the touch meant for
        // it.
        pointerImage.SetRaycastTarget(false);
        mapPointer = &pointerCanvasObject.AddComponent<MapPointer>();
        mapPointer->camera = mainCamera;
        mapPointer->canvas = &pointerCanvas;
        // Canvas and scaler are one object here; its transform is also the parent the pointer
        // returns to after riding on a bar.
        mapPointer->canvasScaler = &pointerCanvas;
        // Ui has added the rect, so this is not null.
        mapPointer->pointer = pointerObject.GetComponent<engine::RectTransform>();

        // The services the controller reaches.
        engine::GameObject& services = s.CreateGameObject("Services");
        services.AddComponent<platform::AdMediationPump>(ads);
        // Uses the same ads object as the pump above; with two different ones, the pumped events
        // would not reach the manager.
        services.AddComponent<RewardedVideoManager>().Ads = &ads;
        // The adapter keeps notifications in memory, so a test run posts none to the platform. The
        // channels are taken by value and moved on into it.
        services.AddComponent<NotificationsManager>().CreateAdapter =
            [](std::vector<platform::NotificationChannel> channels) {
                return std::make_unique<platform::MemoryNotificationAdapter>(std::move(channels));
            };

        // The game controller, last: it wires what the others made.
        engine::GameObject& gameObject = s.CreateGameObject("Game");
        game = &gameObject.AddComponent<Game>();
        // Added in the order of the enum, so a descriptor's index equals the number of its kind.
        for (int k = 0; k < AnimalKindCount; ++k) {
            game->animalDescriptors.push_back(Descriptor(static_cast<AnimalKind>(k)));
        }
        // The position in this list is the island's number: this one is 0 and the one below is 1.
        game->islandViews.push_back(&island);
        // Island 1 without enclosure views: the move to the next island has somewhere to go.
        engine::GameObject& island1Object = s.CreateGameObject("Island1");
        auto& island1 = island1Object.AddComponent<IslandView>();
        island1.camera = &s.CreateGameObject("Island1Cam", &island1Object.GetTransform())
                              .AddComponent<engine::VirtualCamera>();
        island1.animator = &AddAnimator(island1Object, "Island1", {{"UnlockIsland"}, {}, {}});
        game->islandViews.push_back(&island1);
        // A clear image that can still catch touches, made after the popups so that it lies over
        // them too. It starts switched off; left active, it would stop taps from reaching the
        // controls.
        engine::GameObject& blocker = Ui(s, "RaycasterBlocker", ui, {}, {1080, 1920});
        blocker.AddComponent<engine::Image>().SetColor(engine::Color::Clear());
        blocker.SetActive(false);
        game->RaycasterBlocker = &blocker;
        // Half size in each direction, which also lets a test notice if the running code changes
        // the scale.
        game->FoodCan = engine::Template("FoodCan", [](engine::GameObject& root) {
            root.GetTransform().SetLocalScale({0.5F, 0.5F, 0.5F});
        });
        // The two effects are empty objects: they can be created and placed but show nothing.
        game->FXFlies = engine::Template("Flies", [](engine::GameObject&) {});
        game->FXHeal = engine::Template("HealFX", [](engine::GameObject&) {});
    }

    EnclosureView& BuildEnclosure(engine::Scene& s, engine::Transform& islandTransform, AnimalKind kind,
                                  engine::Vector3 position) {
        const std::string name(AnimalKindName(kind));
        engine::GameObject& object = s.CreateGameObject(name + "Enclosure", &islandTransform);
        // A world position, set after parenting. The islands stay at the origin, so it equals the
        // local one here.
        object.GetTransform().SetPosition(position);
        auto& collider = object.AddComponent<engine::SelectionCollider>();
        // The area in which a touch selects the enclosure, centred on the object; its width has to
        // stay below the spacing of 2 used in Build.
        collider.SetSize({1.5F, 1.0F, 1.5F});
        object.AddComponent<engine::Selectable>();
        auto& view = object.AddComponent<EnclosureView>();
        view.animalKind = kind;
        // Each enclosure has a camera of its own as a child, so it moves along with the enclosure.
        s.CreateGameObject(name + "Cam", &object.GetTransform()).AddComponent<engine::VirtualCamera>();
        // Three slots at local x = -0.5, 0 and 0.5, so an enclosure here has places for three
        // animals.
        for (int slot = 0; slot < 3; ++slot) {
            engine::GameObject& slotObject =
                s.CreateGameObject(name + "Slot" + std::to_string(slot), &object.GetTransform());
            slotObject.GetTransform().SetLocalPosition({-0.5F + 0.5F * slot, 0, 0});
            // The animal controllers take an integer named animation and hold 9 clips; the count
            // matters because the views read it.
            AddAnimator(slotObject, name + "Animal", {{}, {}, {"animation"}, 9});
            // The name has to be exactly HUDAnchor, since the view finds the child by it. The
            // health bar then hangs one unit above the slot; without the child it would sit on the
            // slot itself.
            s.CreateGameObject("HUDAnchor", &slotObject.GetTransform())
                .GetTransform()
                .SetLocalPosition({0, 1, 0});
            // Pushed in slot order, so entry 0 is the leftmost slot.
            view.animalParents.push_back(&slotObject.GetTransform());
        }
        // Makes a child named after the enclosure and the mark, with a feedback effect on it. The
        // captures by reference are fine because the lambda is used only within this method.
        const auto mark = [&](const char* markName) {
            engine::GameObject& markObject = s.CreateGameObject(name + markName, &object.GetTransform());
            return &markObject.AddComponent<engine::FeedbackEffect>();
        };
        view.Exclamation = mark("Exclamation");
        view.Skull = mark("Skull");
        view.Food = mark("Food");
        return view;
    }
};

} // namespace zoo::testing
