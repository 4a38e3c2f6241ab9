/*
 * Checks that focusing an enclosure switches camera, popup, overlay, top bar and clouds together,
 * and that leaving switches them back. The CameraFocus tests play a full test game and read the
 * state of its singletons, while the CameraScene tests build bare components in an empty scene to
 * provoke setup errors. Cameras compete by priority: focusing raises the enclosure's camera from 0
 * to 30, and leaving drops it to 0 again, so that the island camera at 10 wins. Priorities change
 * at once, but the live camera is checked after a wait.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/LogCapture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/IslandView.h"
#include "state/GameData.h"
#include "support/TestScene.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/TopBarView.h"

#include <gtest/gtest.h>

namespace zoo {
namespace {

using test::TestScene;
using test::TestSceneOptions;

// One zebra keeps the intro from playing, and step 8 is where the feeding lesson ends, so no
// tutorial dialogue gets between the test and its taps.
TestSceneOptions InNormalPlay() {
    TestSceneOptions options;
    options.SavedGame = [](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 1);
        data.TutorialStep = 8;
    };
    return options;
}

// Reads the animator's flag rather than what is drawn, so a change shows right after the tap that
// caused it, without waiting for an animation.
bool CloudsShown() {
    return EnclosureCameraHandler::Instance->cloudAnimator->GetBool("Show");
}

bool OverlayZoomed() {
    return CanvasOpenBoxView::Instance->uiAnimator->GetBool("Zoom");
}

TEST(CameraFocus, FocusingAndLeavingAnEnclosureSwitchTheViewOnceEach) {
    TestScene scene(InNormalPlay());
    scene.Frames(1);
    scene.Wait(1.1);
    EnclosureCameraHandler& focus = *EnclosureCameraHandler::Instance;
    std::vector<AnimalKind> zoomIns;
    int zoomOuts = 0;
    // The listeners record every signal, so a repeated focus or leave that signals twice is
    // noticed even when the final state looks right.
    focus.ZoomIn.Add([&](AnimalKind kind) { zoomIns.push_back(kind); });
    focus.ZoomOut.Add([&] { ++zoomOuts; });
    EXPECT_TRUE(CloudsShown());
    engine::VirtualCamera& zebraCamera = *scene.Enclosure(AnimalKind::Zebra).Camera();
    EXPECT_EQ(zebraCamera.Priority(), 0);

    scene.TapEnclosure(AnimalKind::Zebra);
    EXPECT_TRUE(focus.IsFocused());
    EXPECT_EQ(zebraCamera.Priority(), 30);
    EXPECT_EQ(CameraPriorityManager::Instance->currentCamState, CameraPriorityManager::CamState::ENCLOSURE);
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_TRUE(OverlayZoomed());
    EXPECT_FALSE(scene.IsTopBarShown());
    EXPECT_FALSE(CloudsShown());
    // Focusing again, even on another kind, changes nothing.
    focus.chosenAnimalType = AnimalKind::Tiger;
    focus.FocusIn();
    EXPECT_EQ(scene.Enclosure(AnimalKind::Tiger).Camera()->Priority(), 0);
    EXPECT_EQ(zoomIns, std::vector<AnimalKind>{AnimalKind::Zebra});
    // The priority was already 30 right after the tap; the wait gives the view time to move over
    // before the live camera is compared.
    scene.Wait(1.2);
    EXPECT_EQ(scene.LiveCamera(), &zebraCamera);

    // The camera that was raised goes down, although the chosen kind changed meanwhile.
    engine::LogCapture logs;
    scene.Tap("leave");
    EXPECT_FALSE(focus.IsFocused());
    EXPECT_EQ(zebraCamera.Priority(), 0);
    EXPECT_EQ(scene.IslandCamera(0).Priority(), 10);
    EXPECT_EQ(CameraPriorityManager::Instance->currentCamState, CameraPriorityManager::CamState::INIT);
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(OverlayZoomed());
    EXPECT_TRUE(scene.IsTopBarShown());
    EXPECT_TRUE(CloudsShown());
    // The tap has already left the enclosure, so this second call must neither signal ZoomOut
    // again nor log a warning about a missing camera.
    focus.FocusOut();
    EXPECT_EQ(zoomOuts, 1);
    EXPECT_EQ(logs.Count(engine::LogLevel::Warning), 0);
    scene.Wait(1.2);
    EXPECT_EQ(scene.LiveCamera(), &scene.IslandCamera(0));
}

TEST(CameraFocus, AKindWithoutACameraIsWarnedAboutAndChangesNoCamera) {
    TestScene scene(InNormalPlay());
    scene.Frames(1);
    engine::LogCapture logs;
    EnclosureCameraHandler& focus = *EnclosureCameraHandler::Instance;
    focus.SetAnimalKind(AnimalKind::Goat);
    focus.SetCameraPrio(30);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "No animals to set enclosure camea priority"));
    // Goes through every registered camera, because a lookup that fell back to some other kind
    // would raise the wrong one. The kind is printed to tell which one failed.
    for (const auto& [kind, camera] : CameraPriorityManager::Instance->EnclosureCameras) {
        EXPECT_EQ(camera->Priority(), 0) << AnimalKindName(kind);
    }
}

TEST(CameraFocus, EveryEnclosureCameraOfBothIslandsIsRegistered) {
    TestScene scene(InNormalPlay());
    scene.Frames(1);
    EXPECT_EQ(CameraPriorityManager::Instance->EnclosureCameras.size(), 13U);
    const IslandView& island = scene.Island(1);
    // An assertion that ends the test, since the next line reads element 0 and would go past the
    // end of an empty list.
    ASSERT_EQ(island.Enclosures().size(), 9U);
    EXPECT_EQ(island.Enclosures()[0]->AnimalKind(), AnimalKind::Alpaca);
    EXPECT_EQ(island.EnclousuresByAnimal.at(AnimalKind::Monkey).Get(), &scene.Enclosure(AnimalKind::Monkey));
}

// The camera components alone, for the scene errors they guard against.
class CameraScene : public testing::Test {
protected:
    // Adds one enclosure below the island: a view of the given kind, with its camera on a child
    // object. The caller holds a build scope open, so the kind is set before the scene runs.
    engine::GameObject& Enclosure(engine::GameObject& island, AnimalKind kind) {
        engine::GameObject& object = scene.CreateGameObject("Enclosure", &island.GetTransform());
        object.AddComponent<EnclosureView>().animalKind = kind;
        scene.CreateGameObject("Camera", &object.GetTransform()).AddComponent<engine::VirtualCamera>();
        return object;
    }

    engine::Scene scene;
};

TEST_F(CameraScene, TwoEnclosureViewsOfOneKindAreASceneError) {
    engine::LogCapture logs;
    {
        engine::Scene::BuildScope scope(scene);
        scene.CreateGameObject("Cameras").AddComponent<CameraPriorityManager>();
        engine::GameObject& island = scene.CreateGameObject("Island");
        island.AddComponent<IslandView>();
        Enclosure(island, AnimalKind::Zebra);
        Enclosure(island, AnimalKind::Zebra);
    }
    // The clash is found when the scene runs, not when the second view is added. The error leaves
    // the manager usable, with one zebra camera registered instead of two.
    scene.Step(0.02);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "holds two Zebra enclosure views"));
    EXPECT_EQ(CameraPriorityManager::Instance->EnclosureCameras.size(), 1U);
}

TEST_F(CameraScene, ASecondManagerOrHandlerRemovesItself) {
    auto controller = std::make_shared<engine::AnimatorController>("Clouds");
    // The handler's clouds are switched through a "Show" flag, so the controller has to define it.
    // Both animators share this one controller.
    controller->AddBool("Show").AddState("Idle");
    CameraPriorityManager* firstManager = nullptr;
    EnclosureCameraHandler* firstHandler = nullptr;
    {
        engine::Scene::BuildScope scope(scene);
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& object = scene.CreateGameObject("Focus" + std::to_string(i));
            auto& manager = object.AddComponent<CameraPriorityManager>();
            auto& handler = object.AddComponent<EnclosureCameraHandler>();
            auto& clouds = object.AddComponent<engine::Animator>();
            clouds.SetController(controller);
            handler.cloudAnimator = &clouds;
            // The pair built first is expected to stay, so its addresses are kept to compare with
            // the singletons after the step.
            if (i == 0) {
                firstManager = &manager;
                firstHandler = &handler;
            }
        }
    }
    scene.Step(0.02);
    EXPECT_EQ(CameraPriorityManager::Instance, firstManager);
    EXPECT_EQ(EnclosureCameraHandler::Instance, firstHandler);
    // The whole second object is gone, not just its two components, while the first object is left
    // alone.
    EXPECT_EQ(scene.Find("Focus1"), nullptr);
    EXPECT_NE(scene.Find("Focus0"), nullptr);
}

} // namespace
} // namespace zoo
