// The two off-screen stages: the box stage, where the opened box's animal or food can turns in
// front of the camera that films the box reveal's picture, and the popups' picture renderer.
#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "popups/AnimalRenderer.h"
#include "scene/ControllerLibrary.h"
#include "scene/ModelRecipe.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"

namespace zoo {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {
// Far from the islands, so the world camera never sees them; their own cameras draw them into textures.
constexpr Vector3 BoxStagePosition{0, -400, 0};
constexpr Vector3 RendererPosition{0, -800, 0};
// A little behind the turntable, so that the figure standing in the box is seen whole.
constexpr Vector3 GiftBoxPosition{0, 0, -0.9f};
// A camera that films one layer into a texture, from `from` towards `to`.
void StageCamera(GameObject& object, engine::RenderTexture* texture, const char* layer, float fieldOfView,
                 Vector3 from, Vector3 to) {
    auto& camera = object.AddComponent<engine::Camera>();
    camera.SetTargetTexture(texture);
    camera.SetCullingLayers({layer});
    camera.SetBackgroundColor(Color(0, 0, 0, 0));
    camera.SetFieldOfView(fieldOfView);
    LookFrom(object.GetTransform(), from, to);
}

} // namespace

void BuildBoxStage(SceneAssembly& assembly) {
    const int boxLayer = engine::Layers::Define("BoxStage");
    const int renderLayer = engine::Layers::Define("AnimalRenderTexture");
    // The box stage: the opened box's animal or food can, filmed into the box reveal's picture.
    GameObject& stage = assembly.scene.CreateGameObject("BoxStage");
    stage.SetLayer(boxLayer);
    stage.GetTransform().SetLocalPosition(BoxStagePosition);
    // The gift box the animal comes out of: its body, and the lid the stage's animator pops off.
    GameObject& giftBox = Child(stage, "GiftBox");
    giftBox.GetTransform().SetLocalPosition(GiftBoxPosition);
    const ContentNode giftLook = assembly.content.models["giftBox"];
    ModelRecipe::Read(giftLook["body"]).Build(Child(giftBox, "Body"));
    ModelRecipe::Read(giftLook["lid"]).Build(Child(giftBox, "Lid"));
    // The turntable rides on "Lift", which the animator springs out of the box.
    GameObject& animationParent = Child(Child(stage, "Lift"), "AnimationParent");
    auto& turntable = animationParent.AddComponent<engine::FeedbackEffect>();
    turntable.SetMotion(engine::FeedbackMotion::Spin);
    turntable.SetFrequency(0.12f);
    turntable.SetLooping(true);
    turntable.SetPlayOnEnable(true);
    StageCamera(Child(stage, "StageCamera"), assembly.textureTable.at("BoxStage"), "BoxStage", 40,
                BoxStagePosition + Vector3{0, 2.0f, 4.6f}, BoxStagePosition + Vector3{0, 1.15f, 0});

    // The picture renderer of the popups.
    GameObject& rendererObject = assembly.scene.CreateGameObject("AnimalRenderer");
    rendererObject.SetLayer(renderLayer);
    rendererObject.GetTransform().SetLocalPosition(RendererPosition);
    // The figures face their +Z; turned a little from the camera, the picture shows the face in
    // three-quarter view.
    rendererObject.GetTransform().SetLocalRotation(Quaternion::Euler(0, 25, 0));
    rendererObject.AddComponent<AnimalRenderer>();
    GameObject& renderCameraObject = assembly.scene.CreateGameObject("AnimalRenderCamera");
    renderCameraObject.SetLayer(renderLayer);
    StageCamera(renderCameraObject, assembly.textureTable.at("AnimalRender"), "AnimalRenderTexture", 40,
                RendererPosition + Vector3{0, 1.4f, 3.5f}, RendererPosition + Vector3{0, 0.85f, 0});

    auto& stageAnimator = stage.AddComponent<engine::Animator>();
    stageAnimator.SetController(ControllerLibrary::BoxStage());
    assembly.boxStageAnimator = &stageAnimator;
    assembly.boxStageParent = &animationParent.GetTransform();
}

} // namespace zoo
