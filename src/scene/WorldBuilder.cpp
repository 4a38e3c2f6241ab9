// The systems, the world camera and its virtual cameras, the sea and the clouds.
#include "engine/anim/Animator.h"
#include "engine/anim/TweenRunner.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/input/TouchSelection.h"
#include "engine/input/WorldPointer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraBrain.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/VirtualCamera.h"
#include "engine/system/ApplicationPump.h"
#include "scene/ControllerLibrary.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"

namespace zoo {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

void BuildWorld(SceneAssembly& assembly) {
    // Input first so a tap reaches the UI and the world in the same frame.
    GameObject& systems = assembly.scene.CreateGameObject("Systems");
    systems.AddComponent<engine::Input>();
    systems.AddComponent<engine::WorldPointer>();
    systems.AddComponent<engine::PointerRouter>();
    systems.AddComponent<engine::TouchSelection>();
    systems.AddComponent<engine::TweenRunner>();
    systems.AddComponent<engine::ApplicationPump>(assembly.services.application);

    const ContentNode& islands = assembly.content.islands;
    const Color sea = islands["sea"]["color"].Color();

    // The world camera, steered by the virtual cameras.
    GameObject& cameraObject = assembly.scene.CreateGameObject("Main Camera");
    assembly.mainCamera = &cameraObject.AddComponent<engine::Camera>();
    assembly.mainCamera->SetMain(true);
    assembly.mainCamera->SetCullingLayers({"Default"});
    assembly.mainCamera->SetBackgroundColor(sea);
    assembly.mainCamera->SetClipPlanes(0.3f, 400);
    // The views are framed for the UI's landscape rectangle, and their portrait poses for it turned
    // upright; narrower windows see at least as wide.
    const engine::Vector2 reference = assembly.content.ui["referenceResolution"].Vector2();
    cameraObject.AddComponent<engine::CameraBrain>().SetFramedAspect(reference.x / reference.y);

    GameObject& overviewObject = assembly.scene.CreateGameObject("OverviewCam");
    assembly.overviewCamera = &overviewObject.AddComponent<engine::VirtualCamera>();
    assembly.overviewCamera->SetPriority(0);
    FrameCamera(*assembly.overviewCamera, islands["overview"], {}, "position");

    GameObject& world = assembly.scene.CreateGameObject("World");
    const float seaSize = islands["sea"].Float("size", 400);
    Solid(world, "Sea", engine::PrimitiveShape::Plane, {17, -0.05f, 0}, {seaSize, 1, seaSize}, sea, {}, -4);

    // The clouds drifting over the sea, which the camera focus lifts away.
    const ContentNode cloudLook = assembly.content.models["clouds"];
    GameObject& clouds = Child(world, "Clouds", cloudLook["position"].Vector3());
    assembly.cloudAnimator = &clouds.AddComponent<engine::Animator>();
    assembly.cloudAnimator->SetController(ControllerLibrary::Clouds());
    GameObject& puffs = Child(clouds, "Puffs");
    const Color cloudColor = cloudLook["color"].Color();
    const ContentNode spots = cloudLook["spots"];
    for (std::size_t i = 0; i < spots.Size(); ++i) {
        GameObject& cloud = Child(puffs, "Cloud" + std::to_string(i), spots.At(i).Vector3());
        for (int k = 0; k < 3; ++k) {
            Solid(cloud, "Puff" + std::to_string(k), engine::PrimitiveShape::Sphere,
                  {static_cast<float>(k) * 1.4f - 1.4f, k == 1 ? 0.5f : 0.0f, 0},
                  Vector3{2.2f, 1.4f, 1.6f} * (k == 1 ? 1.3f : 1.0f), cloudColor);
        }
    }
}

} // namespace zoo
