/*
 * Checks that a child's world placement is built from its parent's, that SetParent's flag decides
 * whether world or local values survive, and that a look direction becomes a full rotation.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(Transform, WorldPlacementFollowsParentsAndReparentingKeepsWhatWasAsked) {
    Scene scene;
    auto& parent = scene.CreateGameObject("parent").GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    auto& child = scene.CreateGameObject("child").GetTransform();
    child.SetLocalPosition({0, 0, 1});

    child.SetParent(&parent, true); // keep world: still at (0, 0, 1)
    ExpectNear(child.Position(), {0, 0, 1});

    // Keeping the world placement rewrote the child's local values, so it is detached and all
    // three are set again before the other mode is tried.
    child.SetParent(nullptr, false);
    child.SetLocalPosition({0, 0, 1});
    child.SetLocalRotation(Quaternion::Identity());
    child.SetLocalScale(Vector3::One());
    child.SetParent(&parent, false); // keep local: +Z of a parent turned 90 degrees, scaled 2
    // The local offset (0, 0, 1) is scaled to 2, turned from +Z onto +X and added to the parent's
    // x of 10, which gives 12.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    // The child already hangs below the parent, so this would close a loop.
    EXPECT_THROW(parent.SetParent(&child), std::invalid_argument);
}

TEST(Transform, LookRotationPointsForwardAndKeepsUp) {
    Scene scene;
    auto& t = scene.CreateGameObject("t").GetTransform();
    for (Vector3 dir : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, -1, 1}, Vector3{0, -1, 0}}) {
        t.LookRotation(dir);
        ExpectNear(t.Forward(), dir.Normalized());
        if (std::abs(dir.y) < 0.99f) {
            EXPECT_GT(t.Up().y, 0.0f);
            EXPECT_NEAR(Vector3::Dot(t.Right(), Vector3::Up()), 0.0f, 1e-4f);
        }
    }
}
