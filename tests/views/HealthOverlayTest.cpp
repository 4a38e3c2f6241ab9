/*
 * Checks what is laid over the 3D scene: the mapping from world points to canvas positions, the
 * health bars with their fade, the map pointer, and a sign that turns with the camera. A world
 * point goes through the main camera to screen pixels and from there to an offset from the canvas
 * centre. The bar and pointer tests take their expected positions from that same mapping, so the
 * mapper's own test, with numbers worked out by hand, is what they rest on. Bars appear only after
 * a zoom into an enclosure and a delay, hence the waits between taps and checks.
 */
#include "engine/anim/Tween.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "state/GameData.h"
#include "support/TestScene.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/CanvasMapper.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"
#include "views/LookAtCamera.h"
#include "views/MapPointer.h"

#include <gtest/gtest.h>

using namespace zoo;
using zoo::test::TestScene;

namespace {

// A failure is reported at these lines and not at the caller's, so a test with several calls needs
// a SCOPED_TRACE to tell them apart.
void ExpectNear(engine::Vector2 actual, engine::Vector2 expected, float tolerance = 0.05F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A world point that the camera shows at a screen point, 10 units away.
engine::Vector3 WorldAt(const engine::Camera& camera, engine::Vector2 screen) {
    // The distance does not matter to the tests: points along the ray in front of the camera all
    // land on the same screen point.
    const engine::Ray ray = camera.ScreenPointToRay(screen);
    return ray.Origin + ray.Direction * 10;
}

// A game past the onboarding with a zebra and two tigers.
test::TestSceneOptions ZebraAndTigers() {
    // The tests below rely on these counts: the zebra is in slot 0, the tigers are in slots 0 and
    // 1.
    return test::InNormalPlay([](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 1);
        test::AddAnimals(data, AnimalKind::Tiger, 2);
    });
}

// Needs a living scene with a main camera, since the pointer is not checked.
const engine::Camera& MainCamera() {
    return *engine::Camera::Main();
}

} // namespace

TEST(CanvasMapper, MapsScreenPointsToOffsetsFromTheCanvasCentre) {
    engine::Scene scene;
    auto& camera = scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
    camera.SetPixelSize(1080, 1920);
    auto& canvas = scene.CreateGameObject("Canvas").AddComponent<engine::Canvas>();
    canvas.SetPixelSize(1080, 1920);
    canvas.SetScaleFactor(2);

    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {540, 960}), camera), {0, 0});
    // The top corner lies (540, 960) pixels from the centre, and the scale factor of 2 halves that
    // to (270, 480).
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {1080, 1920}), camera), {270, 480});

    // A canvas half the camera's size halves the screen coordinates before the centre is subtracted.
    canvas.SetPixelSize(540, 960);
    canvas.SetScaleFactor(1);
    // 1080 and 1920 become 540 and 960 on the smaller canvas. Taking off its centre (270, 480)
    // leaves (270, 480), which a scale factor of 1 does not change.
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {1080, 1920}), camera), {270, 480});
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {0, 0}), camera), {-270, -480});
}

TEST(HUDCanvas, HiddenAtStartAndFadesInAfterTheZoomIn) {
    TestScene scene(ZebraAndTigers());
    scene.Wait(0.3);
    const engine::CanvasGroup& group = *scene.Get<HUDCanvas>().canvasGroup;
    EXPECT_EQ(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    EXPECT_FALSE(group.BlocksTouches());

    scene.TapEnclosure(AnimalKind::Tiger);
    scene.Wait(0.4);
    EXPECT_EQ(group.Alpha(), 0) << "the fade waits 0.5 s";
    // Now 0.8 s after the tap: the delay is over and the fade is under way, but touches are still
    // refused.
    scene.Wait(0.4);
    EXPECT_GT(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    scene.Wait(0.4);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    EXPECT_TRUE(group.BlocksTouches());
}

TEST(HUDCanvas, ZoomOutDuringTheDelayOrTheFadeHidesAtOnce) {
    // 0.2 s falls into the delay before the fade, 0.8 s into the fade itself.
    for (double zoomedFor : {0.2, 0.8}) {
        SCOPED_TRACE(zoomedFor);
        TestScene scene(ZebraAndTigers());
        scene.Wait(0.3);
        const HUDCanvas& hud = scene.Get<HUDCanvas>();
        const engine::CanvasGroup& group = *hud.canvasGroup;
        scene.TapEnclosure(AnimalKind::Tiger);
        scene.Wait(zoomedFor);

        scene.Tap("leave");
        EXPECT_EQ(group.Alpha(), 0);
        EXPECT_FALSE(group.Interactable());
        EXPECT_FALSE(group.BlocksTouches());
        // The tween object is kept after the zoom out but must be stopped. Setting the alpha to 0
        // alone would not do, as a running tween would raise it again.
        ASSERT_NE(hud.tween, nullptr);
        EXPECT_FALSE(hud.tween->IsActive());
        scene.Wait(1.2);
        EXPECT_EQ(group.Alpha(), 0) << "the fade does not continue";
    }
}

TEST(HUDCanvas, OnlyTheZoomedSpeciesBarsAreShownAndKeptOverTheirAnimals) {
    TestScene scene(ZebraAndTigers());
    scene.Wait(0.3);
    const HUDCanvas& hud = scene.Get<HUDCanvas>();
    EnclosureView& zebra = scene.Enclosure(AnimalKind::Zebra);
    EnclosureView& tiger = scene.Enclosure(AnimalKind::Tiger);
    scene.TapEnclosure(AnimalKind::Tiger);
    scene.Wait(1.2);

    for (int slot = 0; slot < 2; ++slot) {
        AnimalView& view = tiger.GetAnimalView(slot);
        engine::RectTransform* bar = hud.BarOf(view);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->GetGameObject().ActiveSelf());
        // Worked out with the camera as the last frame left it, so no frame may run between the
        // wait and this comparison.
        const engine::Vector2 expected =
            CanvasMapper::WorldToCanvas(*hud.canvas, view.HudAnchor()->Position(), MainCamera());
        ExpectNear(bar->AnchoredPosition(), expected, 0.01F);
    }
    // The zebra's view switches its bar on every fixed step; every visible frame hides it again.
    engine::RectTransform* zebraBar = hud.BarOf(zebra.GetAnimalView(0));
    ASSERT_NE(zebraBar, nullptr);
    // Five frames last 0.083 s and hold about four fixed steps, so the bar is switched on several
    // times during the loop and has to be hidden again each time.
    for (int frame = 0; frame < 5; ++frame) {
        scene.Frames(1);
        EXPECT_FALSE(zebraBar->GetGameObject().ActiveSelf());
    }
}

TEST(HUDCanvas, AViewWithoutAnchorFollowsItsSlot) {
    TestScene scene(ZebraAndTigers());
    AnimalView& view = scene.Enclosure(AnimalKind::Zebra).GetAnimalView(0);
    // Has to come before the first wait, while the view has not yet started and looked for its
    // anchor.
    scene.GetScene().Destroy(view.GetTransform().Find("HUDAnchor")->GetGameObject());
    scene.Wait(0.3);
    // Taken when the view started: an anchor destroyed at once reads as none.
    EXPECT_EQ(view.HudAnchor(), nullptr);
    scene.TapEnclosure(AnimalKind::Zebra);
    scene.Wait(1.2);
    const HUDCanvas& hud = scene.Get<HUDCanvas>();
    const engine::Vector2 expected =
        CanvasMapper::WorldToCanvas(*hud.canvas, view.GetTransform().Position(), MainCamera());
    ExpectNear(hud.BarOf(view)->AnchoredPosition(), expected, 0.01F);
}

TEST(HUDCanvas, DestroyedOverlayReleasesTheBars) {
    TestScene scene(ZebraAndTigers());
    scene.Wait(0.3);
    AnimalView& view = scene.Enclosure(AnimalKind::Tiger).GetAnimalView(0);
    ASSERT_NE(view.AnimalHUD(), nullptr);
    scene.GetScene().Destroy(scene.Get<HUDCanvas>().GetGameObject());
    scene.Frames(1);
    // The views outlive the overlay, so their bar pointers must become null and not go on pointing
    // at destroyed bars.
    EXPECT_EQ(view.AnimalHUD(), nullptr);
    EXPECT_FALSE(HUDCanvas::instance);
    scene.Frames(3); // the views' health updates find no overlay and go on
}

// Normal play points at nothing; the lesson's calls move the pointer.
TEST(MapPointer, FollowsAnEnclosureRidesOnABarAndDetaches) {
    TestScene scene(ZebraAndTigers());
    scene.Wait(0.3);
    const MapPointer& mapPointer = scene.Get<MapPointer>();
    engine::RectTransform& pointer = *mapPointer.pointer;
    // The parent the pointer must return to when it leaves a bar.
    engine::Transform& home = mapPointer.canvasScaler->GetTransform();
    scene.Frames(1);
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf()) << "hidden with nothing to point at";

    EnclosureView& zebra = scene.Enclosure(AnimalKind::Zebra);
    MapPointer::SetPointerToEnclosure(&zebra);
    scene.Frames(1);
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf());
    // The pointer stands 1.5 units beside the enclosure along the world's x axis. The shift is
    // added before the mapping, so its size in pixels depends on the camera.
    const engine::Vector2 atZebra = CanvasMapper::WorldToCanvas(
        *mapPointer.canvas, zebra.GetTransform().Position() + engine::Vector3{1.5F, 0, 0}, MainCamera());
    ExpectNear(pointer.AnchoredPosition(), atZebra, 0.01F);

    AnimalHUD& bar = *zebra.GetAnimalView(0).AnimalHUD();
    MapPointer::SetPointerToHUD(&bar);
    // Attaching to a bar happens within the call, with no frame needed, while pointing at an
    // enclosure shows only on the next frame.
    EXPECT_EQ(pointer.GetTransform().Parent(), &bar.feedButton->GetTransform());
    EXPECT_EQ(pointer.GetTransform().LocalScale(), (engine::Vector3{0.5F, 0.5F, 0.5F}));
    // Where on the button it stands is held by the island's feeding-lesson test.
    const engine::Vector2 riding = pointer.AnchoredPosition();
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf());

    // Riding takes precedence: pointing at another enclosure changes nothing until it detaches.
    EnclosureView& tiger = scene.Enclosure(AnimalKind::Tiger);
    MapPointer::SetPointerToEnclosure(&tiger);
    scene.Frames(2);
    EXPECT_EQ(pointer.GetTransform().Parent(), &bar.feedButton->GetTransform());
    EXPECT_EQ(pointer.AnchoredPosition(), riding);

    // A second call detaches, whatever the argument.
    MapPointer::SetPointerToHUD(&bar);
    EXPECT_EQ(pointer.GetTransform().Parent(), &home);
    EXPECT_EQ(pointer.GetTransform().LocalScale(), engine::Vector3::One());
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf());
    EXPECT_EQ(mapPointer.animalHUD, nullptr);

    // The enclosure set while riding was remembered, so the pointer now goes to the tiger and not
    // back to the zebra.
    scene.Frames(1);
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf()) << "from the next frame on it follows the enclosure";
    const engine::Vector2 atTiger = CanvasMapper::WorldToCanvas(
        *mapPointer.canvas, tiger.GetTransform().Position() + engine::Vector3{1.5F, 0, 0}, MainCamera());
    ExpectNear(pointer.AnchoredPosition(), atTiger, 0.01F);

    MapPointer::SetPointerToHUD(nullptr);
    EXPECT_EQ(pointer.GetTransform().Parent(), &home) << "none while nothing is attached does nothing";
    // Clearing the target hides the pointer on the next frame.
    MapPointer::SetPointerToEnclosure(nullptr);
    scene.Frames(1);
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf());
}

TEST(LookAtCamera, FacesAwayFromTheMainCamera) {
    engine::Scene scene;
    engine::GameObject& cameraObject = scene.CreateGameObject("Camera");
    cameraObject.GetTransform().SetPosition({0, 0, 0});
    // The sign finds its camera as the scene's main one, so the flag has to be set before the
    // step.
    cameraObject.AddComponent<engine::Camera>().SetMain(true);
    engine::GameObject& sign = scene.CreateGameObject("Sign");
    sign.GetTransform().SetPosition({3, 0, 4});
    sign.AddComponent<LookAtCamera>();
    scene.Step(TestScene::FrameSeconds);
    const engine::Vector3 forward = sign.GetTransform().Forward();
    // The sign stands 5 units from the camera at (3, 0, 4), so the direction from camera to sign
    // is (0.6, 0, 0.8). Facing the camera would turn both signs to minus.
    EXPECT_NEAR(forward.x, 0.6F, 1e-4F);
    EXPECT_NEAR(forward.y, 0.0F, 1e-4F);
    EXPECT_NEAR(forward.z, 0.8F, 1e-4F);
}
