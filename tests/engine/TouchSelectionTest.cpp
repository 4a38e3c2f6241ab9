#include "engine/input/TouchSelection.h"

#include "engine/input/Selectable.h"
#include "engine/input/SelectionCollider.h"
#include "engine/input/WorldPointer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A main camera at the origin looking along +Z, 200 x 100 pixels, 90 degrees high: a point at depth d
// and world x appears at screen x = 100 + 50 x / d, and world y at screen y = 50 + 50 y / d.
struct World {
    Scene scene;
    TouchSelection& selection = scene.CreateGameObject("selection").AddComponent<TouchSelection>();

    World() {
        Camera& camera = scene.CreateGameObject("camera").AddComponent<Camera>();
        camera.SetMain(true);
        camera.SetPixelSize(200, 100);
        camera.SetFieldOfView(90);
    }

    WorldPointer& Pointer() { return *WorldPointer::Of(scene); }

    GameObject& Collider(const char* name, ColliderShape shape, Vector3 position,
                         Transform* parent = nullptr) {
        GameObject& object = scene.CreateGameObject(name, parent);
        object.GetTransform().SetPosition(position);
        object.AddComponent<SelectionCollider>().SetShape(shape);
        return object;
    }
};

} // namespace

TEST(TouchSelection, HeldFingerReportsItsMovementEveryFrameThenTheLift) {
    World world;
    GameObject& pen = world.Collider("pen", ColliderShape::Box, {0, 0, 5});
    Selectable& selectable = pen.AddComponent<Selectable>();
    std::vector<std::string> journal;
    selectable.OnFingerHeld.Add([&](Vector2 d) {
        journal.push_back("held " + std::to_string(static_cast<int>(d.x)) + "," +
                          std::to_string(static_cast<int>(d.y)));
    });
    selectable.OnFingerLifted.Add([&] { journal.push_back("lifted"); });

    world.Pointer().Press(1, {100, 50});
    EXPECT_TRUE(selectable.IsSelected());
    EXPECT_EQ(world.selection.SelectedBy(1), &selectable);
    world.scene.Step(0.016);
    world.Pointer().Move(1, {103, 50});
    world.scene.Step(0.016);
    world.scene.Step(0.016);
    world.Pointer().Move(1, {103, 52});
    world.Pointer().Move(1, {103, 54});
    world.Pointer().Release(1, {103, 54}); // moved since the last frame: reported before the lift
    EXPECT_FALSE(selectable.IsSelected());
    world.scene.Step(0.016);

    EXPECT_EQ(journal, (std::vector<std::string>{"held 0,0", "held 3,0", "held 0,0", "held 0,4", "lifted"}));
    EXPECT_EQ(world.selection.SelectedBy(1), nullptr);

    // A press that misses selects nothing, and its lift reports nothing.
    journal.clear();
    world.Pointer().Press(2, {10, 10});
    world.scene.Step(0.016);
    world.Pointer().Release(2, {10, 10});
    EXPECT_TRUE(journal.empty());
}

TEST(TouchSelection, PressSelectsTheNearestColliderUnderTheFinger) {
    World world;
    // The camera stands inside this one; it must not hide everything else.
    world.Collider("dome", ColliderShape::Sphere, {0, 0, 0}).GetComponent<SelectionCollider>()->SetRadius(50);
    world.Collider("crate", ColliderShape::Box, {0, 0, 5}).AddComponent<Selectable>();
    GameObject& ball = world.Collider("ball", ColliderShape::Sphere, {0, 0, 10});
    ball.GetTransform().SetLocalScale({4, 4, 4}); // radius 0.5 scaled to 2
    ball.AddComponent<Selectable>();
    GameObject& gate = world.Collider("gate", ColliderShape::Box, {-4, 0, 8});
    gate.GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
    gate.AddComponent<Selectable>();
    GameObject& pen = world.scene.CreateGameObject("pen");
    pen.AddComponent<Selectable>();
    world.Collider("fence", ColliderShape::Box, {4, 0, 8}, &pen.GetTransform());
    world.Collider("rock", ColliderShape::Box, {0, 3, 6});
    world.Collider("ghost", ColliderShape::Box, {0, -3, 6}).SetActive(false);

    struct Case {
        Vector2 screen;
        const char* collider; // "" for no hit
        const char* selected; // "" for no selection
    };
    const std::vector<Case> cases = {
        {{100, 50}, "crate", "crate"}, // in front of the ball
        {{104, 50}, "crate", "crate"}, // the crate's edge is near 105.5
        {{108, 50}, "ball", "ball"},   // beside the crate, inside the ball (edge near 110)
        {{75, 50}, "gate", "gate"},    // a turned box
        {{75, 57}, "", ""},            // above the gate
        {{125, 50}, "fence", "pen"},   // the collider's Selectable is on its parent
        {{100, 75}, "rock", ""},       // a collider that nothing selects
        {{100, 25}, "", ""},           // inactive colliders do not count
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SelectionCollider* hit = world.selection.Pick(c.screen);
        EXPECT_EQ(hit ? hit->GetGameObject().Name() : "", c.collider) << "case " << i;
        world.Pointer().Press(7, c.screen);
        Selectable* selected = world.selection.SelectedBy(7);
        EXPECT_EQ(selected ? selected->GetGameObject().Name() : "", c.selected) << "case " << i;
        world.Pointer().Release(7, c.screen);
    }
}

TEST(SelectionCollider, RaysStartingInsideOrPointingAwayMiss) {
    Scene scene;
    SelectionCollider& box = scene.CreateGameObject("box").AddComponent<SelectionCollider>();
    box.SetSize({2, 2, 2});
    SelectionCollider& sphere = scene.CreateGameObject("sphere").AddComponent<SelectionCollider>();
    sphere.SetShape(ColliderShape::Sphere);
    sphere.SetRadius(1);
    for (SelectionCollider* collider : {&box, &sphere}) {
        const auto hit = collider->Raycast(Ray({0, 0, -5}, {0, 0, 1}));
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(*hit, 4, 1e-5f);
        EXPECT_FALSE(collider->Raycast(Ray({0, 0, -5}, {0, 0, -1})).has_value());
        EXPECT_FALSE(collider->Raycast(Ray({0, 0, 0}, {0, 0, 1})).has_value());
        EXPECT_FALSE(collider->Raycast(Ray({0, 3, -5}, {0, 0, 1})).has_value());
    }
    EXPECT_THROW(box.SetSize({1, -1, 1}), std::invalid_argument);
    EXPECT_THROW(sphere.SetRadius(-0.5f), std::invalid_argument);
}
