#include "state/EnclosureData.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/CanvasMapper.h"
#include "views/LookAtCamera.h"
#include "views/ZooTestWorld.h"

#include <gtest/gtest.h>

using namespace zoo;
using namespace zoo::testing;

namespace {

void ExpectNear(engine::Vector2 actual, engine::Vector2 expected, float tolerance = 0.05F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A world point that the camera shows at a screen point, 10 units away.
engine::Vector3 WorldAt(const engine::Camera& camera, engine::Vector2 screen) {
    const engine::Ray ray = camera.ScreenPointToRay(screen);
    return ray.Origin + ray.Direction * 10;
}

// Zebra and Tiger enclosures with animals in both.
WorldOptions TwoEnclosures() {
    WorldOptions options;
    options.enclosureViews = 2;
    options.prepare = [](GameData& data) {
        data.Islands()[0]->Enclosures()[0]->AddAnimal();
        data.Islands()[0]->Enclosures()[1]->AddAnimal();
        data.Islands()[0]->Enclosures()[1]->AddAnimal();
    };
    return options;
}

void ZoomInto(ZooTestWorld& world, AnimalKind kind) {
    world.focus->chosenAnimalType = kind;
    world.focus->FocusIn();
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
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {1080, 1920}), camera), {270, 480});

    // A canvas half the camera's size halves the screen coordinates before the centre is subtracted.
    canvas.SetPixelSize(540, 960);
    canvas.SetScaleFactor(1);
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {1080, 1920}), camera), {270, 480});
    ExpectNear(CanvasMapper::WorldToCanvas(canvas, WorldAt(camera, {0, 0}), camera), {-270, -480});
}

TEST(HUDCanvas, HiddenAtStartAndFadesInAfterTheZoomIn) {
    ZooTestWorld world(TwoEnclosures());
    world.RunFor(0.3);
    engine::CanvasGroup& group = *world.hud->canvasGroup;
    EXPECT_EQ(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    EXPECT_FALSE(group.BlocksTouches());

    ZoomInto(world, AnimalKind::Tiger);
    world.RunFor(0.4);
    EXPECT_EQ(group.Alpha(), 0) << "the fade waits 0.5 s";
    world.RunFor(0.4);
    EXPECT_GT(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    world.RunFor(0.4);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    EXPECT_TRUE(group.BlocksTouches());
}

TEST(HUDCanvas, ZoomOutDuringTheDelayOrTheFadeHidesAtOnce) {
    for (double zoomedFor : {0.2, 0.8}) {
        SCOPED_TRACE(zoomedFor);
        ZooTestWorld world(TwoEnclosures());
        world.RunFor(0.3);
        engine::CanvasGroup& group = *world.hud->canvasGroup;
        ZoomInto(world, AnimalKind::Tiger);
        world.RunFor(zoomedFor);

        world.focus->FocusOut();
        EXPECT_EQ(group.Alpha(), 0);
        EXPECT_FALSE(group.Interactable());
        EXPECT_FALSE(group.BlocksTouches());
        ASSERT_NE(world.hud->tween, nullptr);
        EXPECT_FALSE(world.hud->tween->IsActive());
        world.RunFor(1.2);
        EXPECT_EQ(group.Alpha(), 0) << "the fade does not continue";
    }
}

TEST(HUDCanvas, OnlyTheZoomedSpeciesBarsAreShownAndKeptOverTheirAnimals) {
    ZooTestWorld world(TwoEnclosures());
    world.RunFor(0.3);
    EnclosureView& zebra = *world.enclosures[0];
    EnclosureView& tiger = *world.enclosures[1];
    ZoomInto(world, AnimalKind::Tiger);
    world.RunFor(1.2);

    for (int slot = 0; slot < 2; ++slot) {
        AnimalView& view = tiger.GetAnimalView(slot);
        engine::RectTransform* bar = world.hud->BarOf(view);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->GetGameObject().ActiveSelf());
        const engine::Vector2 expected =
            CanvasMapper::WorldToCanvas(*world.hud->canvas, view.HudAnchor()->Position(), *world.mainCamera);
        ExpectNear(bar->AnchoredPosition(), expected, 0.01F);
    }
    // The zebra's view switches its bar on every fixed step; every visible frame hides it again.
    engine::RectTransform* zebraBar = world.hud->BarOf(zebra.GetAnimalView(0));
    ASSERT_NE(zebraBar, nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        world.Frames(1);
        EXPECT_FALSE(zebraBar->GetGameObject().ActiveSelf());
    }
}

TEST(HUDCanvas, AViewWithoutAnchorFollowsItsSlot) {
    ZooTestWorld world(TwoEnclosures());
    AnimalView& view = world.enclosures[0]->GetAnimalView(0);
    world.Scene().Destroy(view.GetTransform().Find("HUDAnchor")->GetGameObject());
    world.RunFor(0.3);
    // Taken when the view started: an anchor destroyed at once reads as none.
    EXPECT_EQ(view.HudAnchor(), nullptr);
    ZoomInto(world, AnimalKind::Zebra);
    world.RunFor(1.2);
    const engine::Vector2 expected =
        CanvasMapper::WorldToCanvas(*world.hud->canvas, view.GetTransform().Position(), *world.mainCamera);
    ExpectNear(world.hud->BarOf(view)->AnchoredPosition(), expected, 0.01F);
}

TEST(HUDCanvas, DestroyedOverlayReleasesTheBars) {
    ZooTestWorld world(TwoEnclosures());
    world.RunFor(0.3);
    AnimalView& view = world.enclosures[1]->GetAnimalView(0);
    ASSERT_NE(view.AnimalHUD(), nullptr);
    world.Scene().Destroy(world.hud->GetGameObject());
    world.Frames(1);
    EXPECT_EQ(view.AnimalHUD(), nullptr);
    EXPECT_FALSE(HUDCanvas::instance);
    world.Frames(3); // the views' health updates find no overlay and go on
}

TEST(MapPointer, FollowsAnEnclosureRidesOnABarAndDetaches) {
    ZooTestWorld world(TwoEnclosures());
    world.RunFor(0.3);
    engine::RectTransform& pointer = *world.mapPointer->pointer;
    engine::Transform& home = world.mapPointer->canvasScaler->GetTransform();
    world.Frames(1);
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf()) << "hidden with nothing to point at";

    EnclosureView& zebra = *world.enclosures[0];
    MapPointer::SetPointerToEnclosure(&zebra);
    world.Frames(1);
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf());
    const engine::Vector2 atZebra = CanvasMapper::WorldToCanvas(
        *world.mapPointer->canvas, zebra.GetTransform().Position() + engine::Vector3{1.5F, 0, 0},
        *world.mainCamera);
    ExpectNear(pointer.AnchoredPosition(), atZebra, 0.01F);

    AnimalHUD& bar = *zebra.GetAnimalView(0).AnimalHUD();
    MapPointer::SetPointerToHUD(&bar);
    EXPECT_EQ(pointer.GetTransform().Parent(), &bar.feedButton->GetTransform());
    EXPECT_EQ(pointer.GetTransform().LocalScale(), (engine::Vector3{0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(pointer.GetTransform().LocalPosition(), (engine::Vector3{0, -2, 0}));
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf());

    // Riding takes precedence: pointing at another enclosure changes nothing until it detaches.
    EnclosureView& tiger = *world.enclosures[1];
    MapPointer::SetPointerToEnclosure(&tiger);
    world.Frames(2);
    EXPECT_EQ(pointer.GetTransform().Parent(), &bar.feedButton->GetTransform());
    EXPECT_EQ(pointer.AnchoredPosition(), (engine::Vector2{0, -2}));

    // A second call detaches, whatever the argument.
    MapPointer::SetPointerToHUD(&bar);
    EXPECT_EQ(pointer.GetTransform().Parent(), &home);
    EXPECT_EQ(pointer.GetTransform().LocalScale(), engine::Vector3::One());
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf());
    EXPECT_EQ(world.mapPointer->animalHUD, nullptr);

    world.Frames(1);
    EXPECT_TRUE(pointer.GetGameObject().ActiveSelf()) << "from the next frame on it follows the enclosure";
    const engine::Vector2 atTiger = CanvasMapper::WorldToCanvas(
        *world.mapPointer->canvas, tiger.GetTransform().Position() + engine::Vector3{1.5F, 0, 0},
        *world.mainCamera);
    ExpectNear(pointer.AnchoredPosition(), atTiger, 0.01F);

    MapPointer::SetPointerToHUD(nullptr);
    EXPECT_EQ(pointer.GetTransform().Parent(), &home) << "none while nothing is attached does nothing";
    MapPointer::SetPointerToEnclosure(nullptr);
    world.Frames(1);
    EXPECT_FALSE(pointer.GetGameObject().ActiveSelf());
}

TEST(LookAtCamera, FacesAwayFromTheMainCamera) {
    engine::Scene scene;
    engine::GameObject& cameraObject = scene.CreateGameObject("Camera");
    cameraObject.GetTransform().SetPosition({0, 0, 0});
    cameraObject.AddComponent<engine::Camera>().SetMain(true);
    engine::GameObject& sign = scene.CreateGameObject("Sign");
    sign.GetTransform().SetPosition({3, 0, 4});
    sign.AddComponent<LookAtCamera>();
    scene.Step(FrameSeconds);
    const engine::Vector3 forward = sign.GetTransform().Forward();
    EXPECT_NEAR(forward.x, 0.6F, 1e-4F);
    EXPECT_NEAR(forward.y, 0.0F, 1e-4F);
    EXPECT_NEAR(forward.z, 0.8F, 1e-4F);
}
