#include "engine/scene/Camera.h"

#include "engine/scene/CameraBrain.h"
#include "engine/scene/Layers.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// 200 x 100 pixels with a vertical field of view of 90 degrees: at depth d the view spans
// x in [-2d, 2d] and y in [-d, d].
Camera& WideCamera(Scene& scene) {
    Camera& camera = scene.CreateGameObject("camera").AddComponent<Camera>();
    camera.SetPixelSize(200, 100);
    camera.SetFieldOfView(90);
    return camera;
}

} // namespace

TEST(Camera, WorldToScreenPointMapsKnownPoints) {
    Scene scene;
    Camera& camera = WideCamera(scene);
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    const std::vector<Case> atOrigin = {
        {{0, 0, 5}, {100, 50, 5}},   // straight ahead: the centre, at its depth
        {{2, 1, 1}, {200, 100, 1}},  // top-right corner (y grows upwards)
        {{-2, -1, 1}, {0, 0, 1}},    // bottom-left corner is the origin
        {{0, 1, 2}, {100, 75, 2}},   // halfway up
        {{0, 0, -5}, {100, 50, -5}}, // behind the camera: negative depth
    };
    for (const Case& c : atOrigin) {
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen);
    }

    // Turned to look along +X from (0, 0, -10): its right is -Z.
    camera.GetTransform().SetPosition({0, 0, -10});
    camera.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(camera.WorldToScreenPoint({5, 0, -10}), {100, 50, 5});
    ExpectNear(camera.WorldToScreenPoint({5, 0, -15}), {150, 50, 5});

    // The matrices agree: near plane at clip z -1, far plane at +1.
    camera.SetClipPlanes(1, 100);
    const Matrix4x4 viewProjection = camera.ViewProjectionMatrix();
    EXPECT_NEAR(viewProjection.MultiplyPoint({1, 0, -10}).z, -1, 1e-4f);
    EXPECT_NEAR(viewProjection.MultiplyPoint({100, 0, -10}).z, 1, 1e-3f);
    ExpectNear(viewProjection.MultiplyPoint({5, 5, -15}),
               {0.5f, 1, viewProjection.MultiplyPoint({5, 0, -10}).z});
}

TEST(Camera, ScreenPointToRayPassesThroughWhatProjectsThere) {
    Scene scene;
    Camera& camera = WideCamera(scene);
    camera.GetTransform().SetPosition({3, 4, -8});
    camera.GetTransform().SetRotation(Quaternion::Euler(20, -35, 0));
    const std::vector<Vector3> points = {{0, 0, 0}, {4, 2, 1}, {-1, 5, 3}};
    for (const Vector3& point : points) {
        const Vector3 screen = camera.WorldToScreenPoint(point);
        ASSERT_GT(screen.z, 0);
        const Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
        EXPECT_NEAR(ray.Direction.Magnitude(), 1, 1e-5f);
        const float along = Vector3::Dot(point - ray.Origin, ray.Direction);
        ExpectNear(ray.GetPoint(along), point);
        EXPECT_NEAR(camera.WorldToScreenPoint(ray.Origin).z, camera.NearClipPlane(), 1e-4f);
    }
}

TEST(Camera, WidensForWindowsNarrowerThanItsNarrowestAspect) {
    Scene scene;
    Camera& camera = WideCamera(scene);
    camera.SetNarrowestAspect(2);
    // As wide as the window it was framed for: the angle as set, and (2, 0, 1) on the right edge.
    EXPECT_FLOAT_EQ(camera.EffectiveFieldOfView(), 90);
    ExpectNear(camera.WorldToScreenPoint({2, 0, 1}), {200, 50, 1});
    // A portrait window keeps the same sides in view, and the ray through a pixel agrees.
    camera.SetPixelSize(100, 200);
    ExpectNear(camera.WorldToScreenPoint({2, 0, 1}), {100, 100, 1});
    ExpectNear(camera.WorldToScreenPoint({0, 4, 1}), {50, 200, 1});
    EXPECT_NEAR(camera.ScreenPointToRay({100, 100}).Direction.x, 2 / std::sqrt(5.0f), 1e-4f);
    // Wider windows see more at the sides; 0 never widens.
    camera.SetPixelSize(400, 100);
    EXPECT_FLOAT_EQ(camera.EffectiveFieldOfView(), 90);
    camera.SetPixelSize(100, 200);
    camera.SetNarrowestAspect(0);
    EXPECT_FLOAT_EQ(camera.EffectiveFieldOfView(), 90);
    EXPECT_THROW(camera.SetNarrowestAspect(-1), std::invalid_argument);
}

TEST(Camera, MainCullingAndTargetTexture) {
    Scene scene;
    Camera& camera = WideCamera(scene);
    EXPECT_EQ(Camera::Main(), nullptr);
    camera.SetMain(true);
    EXPECT_EQ(Camera::Main(), &camera);
    camera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    camera.SetEnabled(true);

    const int pictures = Layers::Define("Pictures");
    camera.SetCullingLayers({"Pictures"});
    EXPECT_TRUE(camera.Renders(pictures));
    EXPECT_FALSE(camera.Renders(Layers::Default));
    EXPECT_THROW(camera.SetCullingLayers({"Nowhere"}), std::invalid_argument);
    EXPECT_THROW(camera.SetFieldOfView(180), std::invalid_argument);
    EXPECT_THROW(camera.SetPixelSize(0, 10), std::invalid_argument);

    RenderTexture texture("picture", 64, 32);
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(camera.PixelWidth(), 64);
    ExpectNear(camera.WorldToScreenPoint({0, 0, 3}), {32, 16, 3});
}

TEST(CameraBrain, ShowsHighestPriorityAndTiesGoToTheMostRecentlyRaised) {
    Scene scene;
    GameObject& main = scene.CreateGameObject("main");
    main.AddComponent<Camera>().SetMain(true);
    CameraBrain& brain = main.AddComponent<CameraBrain>();
    brain.SetBlendSeconds(0);
    auto add = [&](const char* name, int priority) -> VirtualCamera& {
        auto& v = scene.CreateGameObject(name).AddComponent<VirtualCamera>();
        v.SetPriority(priority);
        return v;
    };
    VirtualCamera& a = add("a", 10);
    add("b", 10);
    VirtualCamera& c = add("c", 5);

    struct Step {
        std::function<void()> change;
        const char* live;
    };
    const std::vector<Step> steps = {
        {[] {}, "b"},                                       // equal priorities: b was enabled after a
        {[&] { a.SetPriority(10); }, "b"},                  // setting the same value raises nothing
        {[&] { a.SetPriority(11); }, "a"},                  // highest wins
        {[&] { a.SetPriority(10); }, "a"},                  // lowered into a tie, but raised after b
        {[&] { c.SetPriority(10); }, "c"},                  // raised last
        {[&] { c.GetGameObject().SetActive(false); }, "a"}, // inactive cameras do not count
        {[&] { c.GetGameObject().SetActive(true); }, "c"},  // enabling counts as being raised
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        scene.Step(0.1);
        ASSERT_NE(brain.LiveCamera(), nullptr);
        EXPECT_EQ(brain.LiveCamera()->GetGameObject().Name(), steps[i].live) << "step " << i;
        EXPECT_EQ(main.GetTransform().Position(), brain.LiveCamera()->GetTransform().Position());
    }
}

TEST(CameraBrain, CutsOnTheFirstFrameThenBlendsWithEaseInOut) {
    Scene scene;
    GameObject& main = scene.CreateGameObject("main");
    Camera& camera = main.AddComponent<Camera>();
    CameraBrain& brain = main.AddComponent<CameraBrain>();
    EXPECT_FLOAT_EQ(brain.BlendSeconds(), 1.0f);

    VirtualCamera& island = scene.CreateGameObject("island").AddComponent<VirtualCamera>();
    island.GetTransform().SetPosition({0, 10, -10});
    island.SetFieldOfView(60);
    VirtualCamera& pen = scene.CreateGameObject("pen").AddComponent<VirtualCamera>();
    pen.GetTransform().SetPosition({4, 2, 0});
    pen.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    pen.SetFieldOfView(40);
    pen.SetPriority(0);

    scene.Step(0.25);
    EXPECT_EQ(brain.LiveCamera(), &island);
    EXPECT_FALSE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {0, 10, -10});

    pen.SetPriority(30);
    scene.Step(0.25); // the frame that sees the change still shows the old pose
    EXPECT_EQ(brain.LiveCamera(), &pen);
    EXPECT_TRUE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {0, 10, -10});

    scene.Step(0.5); // halfway through: ease in-out is symmetric, so half the way
    EXPECT_TRUE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {2, 6, -5});
    EXPECT_NEAR(camera.FieldOfView(), 50, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(main.GetTransform().Rotation(), Quaternion::Identity()), 45, 0.1f);

    scene.Step(0.25); // three quarters of the time, more than three quarters of the way
    EXPECT_GT(main.GetTransform().Position().x, 3.0f);

    scene.Step(0.25);
    EXPECT_FALSE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {4, 2, 0}, 1e-5f);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 40);
    EXPECT_NEAR(Quaternion::Angle(main.GetTransform().Rotation(), pen.GetTransform().Rotation()), 0, 0.05f);
    EXPECT_THROW(brain.SetBlendSeconds(-1), std::invalid_argument);
}

// A view narrower than tall shows a camera's portrait pose (placed from the camera's parent) and widens
// it from the upright rectangle; a window that turns during a blend ends it on the other pose.
TEST(CameraBrain, ShowsThePortraitPoseInAnUprightViewAndFollowsATurn) {
    Scene scene;
    GameObject& main = scene.CreateGameObject("main");
    Camera& camera = main.AddComponent<Camera>();
    camera.SetPixelSize(160, 90);
    CameraBrain& brain = main.AddComponent<CameraBrain>();
    brain.SetFramedAspect(16.0f / 9.0f);

    GameObject& island = scene.CreateGameObject("island");
    island.GetTransform().SetPosition({10, 0, 0});
    VirtualCamera& overview =
        scene.CreateGameObject("overview", &island.GetTransform()).AddComponent<VirtualCamera>();
    overview.GetTransform().SetPosition({10, 10, -10});
    overview.SetFieldOfView(40);
    overview.SetPortraitPose({0, 20, -5}, Quaternion::Euler(60, 0, 0), 30);
    // Without a portrait pose a camera shows its own in any view, widened from the landscape rectangle.
    VirtualCamera& pen = scene.CreateGameObject("pen").AddComponent<VirtualCamera>();
    pen.GetTransform().SetPosition({0, 2, 0});
    pen.SetFieldOfView(40);
    pen.SetPriority(0);

    struct Moment {
        int width, height;
        Vector3 position;
        float fieldOfView;
    };
    const float tall = Camera::WidenedFieldOfView(30, 9.0f / 16.0f, 45.0f / 160.0f);
    EXPECT_NEAR(std::tan(tall * 3.14159265f / 360) * 45 / 160, std::tan(15 * 3.14159265f / 180) * 9 / 16,
                1e-5f);
    for (const Moment& m : {Moment{160, 90, {10, 10, -10}, 40}, Moment{90, 160, {10, 20, -5}, 30},
                            Moment{45, 160, {10, 20, -5}, tall}, Moment{200, 90, {10, 10, -10}, 40}}) {
        camera.SetPixelSize(m.width, m.height);
        scene.Step(0.1);
        SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height));
        ExpectNear(main.GetTransform().Position(), m.position);
        EXPECT_NEAR(camera.FieldOfView(), m.fieldOfView, 1e-3f);
    }
    EXPECT_NEAR(Quaternion::Angle(main.GetTransform().Rotation(), overview.GetTransform().Rotation()), 0,
                0.05f);

    camera.SetPixelSize(90, 160);
    pen.SetPriority(30);
    scene.Step(0.5);
    scene.Step(0.5);
    EXPECT_TRUE(brain.IsBlending());
    scene.Step(0.6);
    ExpectNear(main.GetTransform().Position(), {0, 2, 0});
    EXPECT_NEAR(camera.FieldOfView(), Camera::WidenedFieldOfView(40, 16.0f / 9.0f, 90.0f / 160.0f), 1e-3f);
    pen.SetPriority(0);
    scene.Step(0.5); // back towards the overview's portrait pose, then the window turns
    camera.SetPixelSize(160, 90);
    scene.Step(0.5);
    EXPECT_TRUE(brain.IsBlending());
    scene.Step(0.6);
    EXPECT_FALSE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {10, 10, -10});
    EXPECT_NEAR(camera.FieldOfView(), 40, 1e-3f);

    EXPECT_THROW(overview.SetPortraitPose({}, Quaternion::Identity(), 180), std::invalid_argument);
    EXPECT_THROW(brain.SetFramedAspect(-1), std::invalid_argument);
}

TEST(CameraBrain, TakesACameraRaisedAtThePoseOnScreenAtOnce) {
    Scene scene;
    GameObject& main = scene.CreateGameObject("main");
    main.AddComponent<Camera>();
    CameraBrain& brain = main.AddComponent<CameraBrain>();
    VirtualCamera& island = scene.CreateGameObject("island").AddComponent<VirtualCamera>();
    island.GetTransform().SetPosition({0, 10, -10});
    VirtualCamera& hand = scene.CreateGameObject("hand").AddComponent<VirtualCamera>();
    hand.SetPriority(0);
    scene.Step(0.25);

    // Raised where the view is, then moved: the view follows it at once instead of easing after it.
    hand.GetTransform().SetPosition({0, 10, -10});
    hand.SetPriority(20);
    scene.Step(0.1);
    EXPECT_EQ(brain.LiveCamera(), &hand);
    EXPECT_FALSE(brain.IsBlending());
    hand.GetTransform().SetPosition({3, 10, -10});
    scene.Step(0.1);
    ExpectNear(main.GetTransform().Position(), {3, 10, -10});

    // Handing back from elsewhere still blends.
    hand.SetPriority(0);
    scene.Step(0.1);
    EXPECT_EQ(brain.LiveCamera(), &island);
    EXPECT_TRUE(brain.IsBlending());
}
