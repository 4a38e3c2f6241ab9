/*
 * Tests the UI from layout to touch and drawing on one portrait canvas. The fixture builds a scene
 * with a canvas and a pointer object; its helpers place boxes and click-counting buttons, and a
 * tap goes through Input and is acted on as the scene steps. Layout tests compare screen
 * rectangles in pixels with positions given in canvas units, counted from the bottom left. Tests
 * that need no canvas, such as markup parsing and image meshes, call the static functions directly
 * or make a small scene of their own.
 */
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextMarkup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr double Frame = 1.0 / 60;

// A portrait canvas at scale 1 and the input path, with helpers to place boxes in canvas units.
class Ui : public ::testing::Test {
protected:
    Ui() {
        // At scale 1 a canvas unit is one pixel, so the tests can use the same numbers for boxes
        // and for fingers.
        canvas.SetPixelSize(1080, 1920);
        GameObject& system = scene.CreateGameObject("Pointer");
        // Adding the router is enough to have an Input on the same object, which the next line
        // fetches and the tests use without a null check.
        system.AddComponent<PointerRouter>();
        input = system.GetComponent<Input>();
    }

    // A box with its bottom-left corner at (x, y) of its parent.
    GameObject& Box(const std::string& name, GameObject& parent, Rect r) {
        GameObject& object = scene.CreateGameObject(name, &parent.GetTransform());
        auto& rect = object.AddComponent<RectTransform>();
        // With anchors and pivot at (0, 0), the anchored position is the offset from the parent's
        // bottom-left corner and the size delta is the full size.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(r.Min());
        rect.SetSizeDelta(r.Size());
        return object;
    }

    // A button with a background image that counts its clicks.
    Button& ClickCounter(const std::string& name, GameObject& parent, Rect r, int& clicks) {
        GameObject& object = Box(name, parent, r);
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        // The counter is captured by reference, so it must outlive any click the button can still
        // receive.
        button.OnClick.Add([&clicks] { ++clicks; });
        return button;
    }

    // Press and release each get a frame of their own, so a button is seen held before it is let
    // go.
    void Tap(Vector2 p) {
        input->PressFinger(0, p);
        scene.Step(Frame);
        input->ReleaseFinger(0, p);
        scene.Step(Frame);
    }

    // The order matters: members are initialised from top to bottom, and each of the next two is
    // made from the one before it. The input pointer stays null until the constructor body fills
    // it.
    Scene scene;
    GameObject& canvasObject = scene.CreateGameObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    Input* input = nullptr;
};

// Adds half the absolute cross product of two edges for each triangle, so the winding does not
// matter. Overlapping triangles count twice, which makes an overlap show up as too much area.
// Testing i + 2 against the size, rather than subtracting from it, keeps an empty list from
// wrapping around.
float Area(const std::vector<UiVertex>& triangles) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector2 a = triangles[i].Position, b = triangles[i + 1].Position, c = triangles[i + 2].Position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

} // namespace

TEST_F(Ui, CanvasOf1080x1920AtScale2HasItsCentreAtScreen540x960) {
    canvas.SetScaleFactor(2);
    GameObject& marker = scene.CreateGameObject("Marker", &canvasObject.GetTransform());
    auto& rect = marker.AddComponent<RectTransform>(); // anchored at the centre by default
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(canvas.Size(), (Vector2{540, 960}));
    EXPECT_EQ(PointerRouter::ScreenPoint(marker), (Vector2{540, 960}));
    rect.SetAnchoredPosition({270, 480}); // canvas units: the top-right corner
    EXPECT_EQ(PointerRouter::ScreenPoint(marker), (Vector2{1080, 1920}));
    // The default size is 100 x 100 units about a centre at (1080, 1920), so the rectangle starts
    // 100 pixels before it on both axes. Half of it lies past each edge of the canvas and is not
    // clipped.
    EXPECT_EQ(rect.ScreenRect(), (Rect{980, 1820, 200, 200})) << "100 units are 200 pixels";
    EXPECT_EQ(canvas.ScreenToCanvas({540, 960}), (Vector2{270, 480}));
    EXPECT_EQ(canvas.CanvasToScreen({270, 480}), (Vector2{540, 960}));
}

TEST_F(Ui, CanvasScalesWithTheWindowAgainstItsReferenceResolution) {
    struct Case {
        int width, height;
        float match, scale;
    };
    // Match 0 takes the width ratio and 1 the height ratio. For 2160 x 1920 these are 2 and 1, and
    // a match of 0.5 gives their geometric mean, the square root of 2, not the average 1.5.
    const Case cases[] = {
        {1080, 1920, 0, 1},
        {540, 960, 0, 0.5f},
        {2160, 1920, 0, 2},
        {2160, 1920, 1, 1},
        {2160, 1920, 0.5f, std::sqrt(2.0f)},
        {1280, 720, 1, 0.375f}, // a landscape window keeps the reference height
    };
    canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    canvas.SetReferenceResolution({1080, 1920});
    for (const Case& c : cases) {
        Canvas::ResizeAll(scene, c.width, c.height);
        // The match changes after the resize, so the scale read next has to reflect both.
        canvas.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5)
            << c.width << "x" << c.height << " match " << c.match;
        EXPECT_EQ(canvas.PixelRect(), (Rect(0, 0, c.width, c.height)));
    }
    // Fitting: the reference rectangle stays whole in a window of either shape.
    canvas.SetScaleMode(CanvasScaleMode::ScaleToFit);
    canvas.SetReferenceResolution({1280, 720});
    // The smaller of the two ratios wins. For 800 x 600 they are 800 / 1280 = 0.625 and 600 / 720
    // = 0.833, so the width decides. The match value stays at 0 here because the case type is
    // shared with the table above.
    const Case fits[] = {
        {1280, 720, 0, 1}, {720, 1280, 0, 0.5625f}, {800, 600, 0, 0.625f}, {1920, 1080, 0, 1.5f}};
    for (const Case& c : fits) {
        Canvas::ResizeAll(scene, c.width, c.height);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5) << c.width << "x" << c.height;
        // The axis that does not decide gets extra units: 720 x 1280 at 0.5625 is 1280 units wide
        // but about 2276 high. The small slack absorbs float rounding.
        EXPECT_GE(canvas.Size().x, 1280 - 0.01f);
        EXPECT_GE(canvas.Size().y, 720 - 0.01f);
    }
    EXPECT_THROW(canvas.SetMatchWidthOrHeight(1.5f), std::invalid_argument);
    EXPECT_THROW(canvas.SetPixelSize(0, 10), std::invalid_argument);
    EXPECT_THROW(canvas.SetScaleFactor(-1), std::invalid_argument);
}

// A window turned on its side changes the reference the canvas scales against, and every object with
// a portrait frame moves to it; what code moves while one aspect shows stays in that aspect's frame.
TEST_F(Ui, APortraitCanvasLaysOutByItsOwnReferenceAndFrames) {
    canvas.SetScaleMode(CanvasScaleMode::ScaleToFit);
    canvas.SetReferenceResolution({1280, 720});
    canvas.SetPortraitReferenceResolution({720, 1280});
    GameObject& button = scene.CreateGameObject("Button", &canvas.GetTransform());
    auto& rect = button.AddComponent<RectTransform>();
    rect.SetAnchors({0.5f, 0}, {0.5f, 0});
    rect.SetSizeDelta({200, 100});
    rect.SetAnchoredPosition({0, 120});
    // Starting from the landscape frame keeps its size and pivot, so the two frames differ only in
    // anchors and position.
    RectFrame portrait = rect.LandscapeFrame();
    portrait.anchorMin = portrait.anchorMax = {1, 0};
    portrait.anchoredPosition = {-150, 200};
    rect.SetPortraitFrame(portrait);

    Canvas::ResizeAll(scene, 1280, 720);
    EXPECT_FALSE(canvas.IsPortrait());
    // The anchor is the middle of the bottom edge, x = 640, and the pivot is the centre of a 200 x
    // 100 box. That gives 640 - 100 = 540 and 120 - 50 = 70.
    EXPECT_EQ(rect.ScreenRect(), (Rect(540, 70, 200, 100)));
    Canvas::ResizeAll(scene, 390, 844);
    EXPECT_TRUE(canvas.IsPortrait());
    // The portrait reference is 720 x 1280, and 390 / 720 = 0.542 is smaller than 844 / 1280 =
    // 0.659.
    const float scale = 390.0f / 720;
    EXPECT_NEAR(canvas.ScaleFactor(), scale, 1e-5);
    const Rect turned = rect.ScreenRect();
    // The centre sits 150 units left of the right edge and half the width is 100, so the left side
    // is 250 units in. Vertically 200 - 50 leaves 150 units.
    EXPECT_NEAR(turned.x, 390 - 250 * scale, 1e-3);
    EXPECT_NEAR(turned.y, 150 * scale, 1e-3);
    EXPECT_NEAR(turned.width, 200 * scale, 1e-3);

    // Set while the portrait frame shows, so landscape must still hold (0, 120) after turning
    // back.
    rect.SetAnchoredPosition({-150, 260});
    Canvas::ResizeAll(scene, 1280, 720);
    EXPECT_EQ(rect.AnchoredPosition(), (Vector2{0, 120}));
    Canvas::ResizeAll(scene, 390, 844);
    EXPECT_EQ(rect.AnchoredPosition(), (Vector2{-150, 260}));

    // An animation's value holds in both aspects.
    rect.SetAnimatedFloat("anchoredPosition.x", -140);
    // Only x was animated, so each frame keeps its own y: 120 in landscape and 260 in portrait.
    Canvas::ResizeAll(scene, 1280, 720);
    EXPECT_EQ(rect.AnchoredPosition(), (Vector2{-140, 120}));
    Canvas::ResizeAll(scene, 390, 844);
    EXPECT_EQ(rect.AnchoredPosition(), (Vector2{-140, 260}));

    // An object without a portrait frame keeps its one placement in both aspects.
    GameObject& plain = scene.CreateGameObject("Plain", &canvas.GetTransform());
    auto& plainRect = plain.AddComponent<RectTransform>();
    plainRect.SetAnchoredPosition({10, 20});
    // The position was set while the canvas was portrait, so reading it after the turn shows that
    // it was not stored for one aspect only.
    Canvas::ResizeAll(scene, 1280, 720);
    EXPECT_EQ(plainRect.AnchoredPosition(), (Vector2{10, 20}));

    // An anchor minimum above its maximum has no valid rectangle between them and is refused.
    RectFrame inverted = portrait;
    inverted.anchorMin = {1, 1};
    inverted.anchorMax = {0, 0};
    EXPECT_THROW(rect.SetPortraitFrame(inverted), std::invalid_argument);
    EXPECT_THROW(canvas.SetPortraitReferenceResolution({0, 10}), std::invalid_argument);
}

TEST(RectTransform, LaysOutAgainstAnchorsPivotAndSize) {
    const Rect parent{0, 0, 500, 1000};
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect expected;
    };
    // The anchors span a part of the parent, the size delta is added to that span, and the pivot
    // point lands at the anchor plus the position. In the last case the anchor is (250, 500), the
    // pivot goes to (260, 500), and since it is the box's top-left corner the box starts at y =
    // 500 - 50 = 450. The stretched case spans 500 x 1000, so a delta of -20, -40 leaves 480 x
    // 960.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {200, 475, 100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 480, 960}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {390, 940, 100, 50}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {0, 5, 500, 80}},
        {"pivot off the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {10, 0}, {100, 50}, {260, 450, 100, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectTransform::Layout(parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta),
                  c.expected)
            << c.name;
    }
}

TEST_F(Ui, ScaleOfAParentShrinksItsSubtreeAboutItsPivot) {
    GameObject& panel = Box("Panel", canvasObject, {100, 100, 400, 200});
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    panel.GetComponent<RectTransform>()->SetPivot(
        {0.5f, 0.5f}); // moves it: pivot sits at the anchored position
    GameObject& child = scene.CreateGameObject("Fill", &panel.GetTransform()); // no RectTransform: fills
    GameObject& corner = Box("Corner", panel, {0, 0, 40, 40});

    const auto fill = RectTransform::PlacementOf(child);
    ASSERT_TRUE(fill);
    // The pivot, now the panel's centre, sits at (100, 100). Halving 400 x 200 gives 200 x 100
    // around that point, so the panel starts at (0, 50), and the child without a layout of its own
    // takes the same rectangle.
    EXPECT_EQ(fill->ScreenRect, (Rect{0, 50, 200, 100}));
    EXPECT_EQ(fill->PixelsPerUnit, (Vector2{0.5f, 0.5f}));
    // The corner box is halved as well, from 40 to 20 units, and starts where the scaled panel
    // starts.
    EXPECT_EQ(corner.GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 50, 20, 20}));
    EXPECT_FALSE(RectTransform::PlacementOf(scene.CreateGameObject("Loose"))) << "not below a canvas";
}

TEST(CanvasGroup, NestedGroupsMultiplyAlphaAndCombineFlags) {
    Scene scene;
    GameObject& outer = scene.CreateGameObject("Outer");
    GameObject& inner = scene.CreateGameObject("Inner", &outer.GetTransform());
    GameObject& leaf = scene.CreateGameObject("Leaf", &inner.GetTransform());
    EXPECT_EQ(CanvasGroup::EffectiveAlpha(leaf), 1.0f) << "no group: fully visible";

    auto& a = outer.AddComponent<CanvasGroup>();
    auto& b = inner.AddComponent<CanvasGroup>();
    a.SetAlpha(0.5f);
    b.SetAlpha(0.4f);
    // Alphas multiply along the parents, 0.5 x 0.4 = 0.2, while the outer object sees only its own
    // group.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(outer), 0.5f);

    struct Case {
        bool outerFlag, innerFlag, expected;
    };
    // One group that says no is enough, whether it is the outer or the inner one.
    for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        a.SetInteractable(c.outerFlag);
        b.SetInteractable(c.innerFlag);
        a.SetBlocksTouches(c.outerFlag);
        b.SetBlocksTouches(c.innerFlag);
        EXPECT_EQ(CanvasGroup::IsInteractable(leaf), c.expected);
        EXPECT_EQ(CanvasGroup::IsBlockingTouches(leaf), c.expected);
    }
    a.SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.4f) << "a disabled group has no effect";

    // The animation path reports an unknown property by returning false and clamps an alpha above
    // 1, whereas the setter throws on NaN.
    EXPECT_TRUE(b.SetAnimatedFloat("alpha", 1.5f));
    EXPECT_EQ(b.Alpha(), 1.0f) << "clamped";
    EXPECT_FALSE(b.SetAnimatedFloat("scale", 1));
    EXPECT_THROW(b.SetAlpha(std::nanf("")), std::invalid_argument);
}

// A front button in a canvas group covers a back button; what the group allows decides who gets the tap.
TEST_F(Ui, CanvasGroupsDecideWhetherTouchesStopOrPassThrough) {
    struct Case {
        const char* name;
        float alpha;
        bool blocks, interactable;
        int front, back;
    };
    // The last two numbers are the clicks expected on the front and the back button. A group that
    // is not interactable still stops the touch, so neither button counts it.
    const Case cases[] = {
        {"front takes it", 1, true, true, 1, 0},
        {"group lets touches through", 1, false, true, 0, 1},
        {"invisible group cannot be touched", 0, true, true, 0, 1},
        {"not interactable: swallowed, no click", 1, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        int front = 0, back = 0;
        GameObject& root = Box(c.name, canvasObject, {0, 0, 1080, 1920});
        ClickCounter("Back", root, {100, 100, 200, 200}, back);
        GameObject& group = Box("Group", root, {0, 0, 1080, 1920});
        auto& g = group.AddComponent<CanvasGroup>();
        g.SetAlpha(c.alpha);
        g.SetBlocksTouches(c.blocks);
        g.SetInteractable(c.interactable);
        ClickCounter("Front", group, {150, 150, 200, 200}, front);

        // The point lies in both buttons: the back one covers 100 to 300 on each axis and the
        // front one 150 to 350.
        Tap({200, 200});
        EXPECT_EQ(front, c.front) << c.name;
        EXPECT_EQ(back, c.back) << c.name;
        // Takes this case's buttons out of play. They would otherwise cover those of the next case
        // and count into variables whose scope has ended.
        root.SetActive(false);
    }
}

TEST_F(Ui, OnlyTheTopmostOfOverlappingButtonsClicks) {
    int a = 0, b = 0, c = 0;
    Button& first = ClickCounter("A", canvasObject, {0, 0, 300, 300}, a);
    ClickCounter("B", canvasObject, {200, 200, 300, 300}, b);

    // A covers 0 to 300 and B 200 to 500 on both axes, so they share this point, while (100, 100)
    // is in A alone.
    Tap({250, 250});
    EXPECT_EQ((std::vector{a, b}), (std::vector{0, 1})) << "the later sibling is on top";
    Tap({100, 100});
    EXPECT_EQ((std::vector{a, b}), (std::vector{1, 1})) << "where only A is";

    first.GetTransform().SetAsLastSibling();
    Tap({250, 250});
    EXPECT_EQ((std::vector{a, b}), (std::vector{2, 1}));

    // A canvas made later but sorted below stays below; sorted above, it takes the tap.
    GameObject& otherObject = scene.CreateGameObject("Other");
    Canvas& other = otherObject.AddComponent<Canvas>();
    other.SetSortOrder(-1);
    Button& third = ClickCounter("C", otherObject, {0, 0, 1080, 1920}, c);
    // The counters run on from tap to tap, so each check shows which single button gained a click.
    Tap({250, 250});
    EXPECT_EQ((std::vector{a, b, c}), (std::vector{3, 1, 0}));
    other.SetSortOrder(1);
    Tap({250, 250});
    EXPECT_EQ((std::vector{a, b, c}), (std::vector{3, 1, 1}));
    EXPECT_EQ(PointerRouter::Raycast(scene, {250, 250}).ClickTarget, &third);
}

TEST_F(Ui, AClickNeedsThePressAndTheReleaseOnTheSameButton) {
    int a = 0, b = 0;
    Button& buttonA = ClickCounter("A", canvasObject, {0, 0, 100, 100}, a);
    ClickCounter("B", canvasObject, {200, 0, 100, 100}, b);

    input->PressFinger(0, {50, 50});
    scene.Step(Frame);
    EXPECT_TRUE(buttonA.IsPressed());
    EXPECT_EQ(buttonA.Tint(), Button::PressedTint);
    input->MoveFinger(0, {250, 50});
    scene.Step(Frame);
    EXPECT_FALSE(buttonA.IsPressed()) << "the finger left it";
    // B gets the release but never had the press, and A had the press but not the release, so
    // neither clicks.
    input->ReleaseFinger(0, {250, 50});
    scene.Step(Frame);
    EXPECT_EQ((std::vector{a, b}), (std::vector{0, 0}));

    // All four events come before a single Step, so the click must not depend on the press and the
    // release falling in different frames.
    input->PressFinger(0, {50, 50});
    input->MoveFinger(0, {250, 50});
    input->MoveFinger(0, {60, 60});
    input->ReleaseFinger(0, {60, 60});
    scene.Step(Frame);
    EXPECT_EQ(a, 1) << "moving off and back still clicks";
    EXPECT_FALSE(buttonA.IsPressed());

    buttonA.SetInteractable(false);
    Tap({50, 50});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(buttonA.Tint(), Button::DisabledTint);
    // Element names the object that was hit even when it cannot be clicked, which is how a
    // disabled button keeps the touch from going further.
    EXPECT_EQ(PointerRouter::Raycast(scene, {50, 50}).Element, &buttonA.GetGameObject())
        << "a disabled button still covers what is under it";
}

TEST_F(Ui, ScriptedPlayQueriesWhereAnElementIsAndWhetherItIsOnScreen) {
    GameObject& inside = Box("Inside", canvasObject, {10, 10, 20, 20});
    GameObject& outside = Box("Outside", canvasObject, {2000, 10, 20, 20});
    GameObject& faded = Box("Faded", canvasObject, {10, 10, 20, 20});
    faded.AddComponent<CanvasGroup>().SetAlpha(0);
    GameObject& off = Box("Off", canvasObject, {10, 10, 20, 20});
    off.SetActive(false);

    // The screen point is the centre of the box, 10 + 20 / 2 = 20 on each axis.
    EXPECT_EQ(PointerRouter::ScreenPoint(inside), (Vector2{20, 20}));
    EXPECT_TRUE(PointerRouter::IsOnScreen(inside));
    // Being on screen fails for different reasons here: placed beyond the width of 1080, alpha 0,
    // inactive, and not below a canvas.
    EXPECT_FALSE(PointerRouter::IsOnScreen(outside));
    EXPECT_FALSE(PointerRouter::IsOnScreen(faded));
    EXPECT_FALSE(PointerRouter::IsOnScreen(off));
    EXPECT_FALSE(PointerRouter::IsOnScreen(scene.CreateGameObject("Loose")));
    EXPECT_EQ(PointerRouter::Raycast(scene, {20, 20}).Element, nullptr)
        << "no image, no button: not a target";
}

TEST(TextMarkup, ParsesSizesColoursAndLineBreaksIntoRuns) {
    const Color base = Color::Black();
    const Color red = *Color::FromHex("#EF4B4B");
    const Color green = *Color::FromHex("#00FF00");
    struct Case {
        const char* name;
        const char* text;
        std::vector<TextRun> runs;
    };
    // Each run lists its text, size, colour and line number, with 36 and black as the base style.
    // Line breaks are not part of a run's text; they only raise the line number. A tag with a size
    // of 0, a word for a size or colour, no closing bracket or no matching opening tag is kept as
    // plain text, so the whole malformed string stays one run.
    const std::vector<Case> cases = {
        {"plain", "Hello", {{"Hello", 36, base, 0}}},
        {"empty", "", {{"", 36, base, 0}}},
        {"open tags run to the end",
         "Install\nPlay 5 minutes\n<size=72><color=#EF4B4B>GET 30 BOXES",
         {{"Install", 36, base, 0}, {"Play 5 minutes", 36, base, 1}, {"GET 30 BOXES", 72, red, 2}}},
        {"closing tags restore the outer style",
         "a<size=10>b<color=#00FF00>c</color>d</size>e",
         {{"a", 36, base, 0},
          {"b", 10, base, 0},
          {"c", 10, green, 0},
          {"d", 10, base, 0},
          {"e", 36, base, 0}}},
        {"styles carry over a line break", "<color=#EF4B4B>x\ny", {{"x", 36, red, 0}, {"y", 36, red, 1}}},
        {"empty lines keep a run", "a\n\nb", {{"a", 36, base, 0}, {"", 36, base, 1}, {"b", 36, base, 2}}},
        {"equal styles merge", "a<size=36>b</size>c", {{"abc", 36, base, 0}}},
        {"malformed tags are text",
         "<b>x</b> <size=0>1 <size=big>2 <color=red>3 </size> 4<5 <size=12",
         {{"<b>x</b> <size=0>1 <size=big>2 <color=red>3 </size> 4<5 <size=12", 36, base, 0}}},
        {"a stray '<' before a good tag",
         "1 < 2 <size=20>big",
         {{"1 < 2 ", 36, base, 0}, {"big", 20, base, 0}}},
    };
    for (const Case& c : cases) {
        const ParsedText parsed = TextMarkup::Parse(c.text, 36, base);
        // Stops here on a mismatch, since the loop below indexes both lists by the expected count.
        ASSERT_EQ(parsed.Runs.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(parsed.Runs[i].Text, c.runs[i].Text) << c.name << " run " << i;
            EXPECT_EQ(parsed.Runs[i].Size, c.runs[i].Size) << c.name << " run " << i;
            EXPECT_EQ(parsed.Runs[i].Color, c.runs[i].Color) << c.name << " run " << i;
            EXPECT_EQ(parsed.Runs[i].Line, c.runs[i].Line) << c.name << " run " << i;
        }
        // Works because empty text and empty lines still produce a run, so the last run is always
        // on the last line.
        EXPECT_EQ(parsed.LineCount, c.runs.back().Line + 1) << c.name;
    }
}

TEST(TextLabel, ReparsesWhenTheTextOrItsBaseStyleChanges) {
    Scene scene;
    auto& label = scene.CreateGameObject("Label").AddComponent<TextLabel>();
    // The size and colour are changed after the text, so the first run must pick up the new base
    // values while the second keeps the 50 from its tag.
    label.SetText("a\n<size=50>b");
    label.SetFontSize(20);
    label.SetColor(Color::White());
    ASSERT_EQ(label.Runs().size(), 2u);
    EXPECT_EQ(label.Runs()[0].Size, 20);
    EXPECT_EQ(label.Runs()[0].Color, Color::White());
    EXPECT_EQ(label.Runs()[1].Size, 50);
    EXPECT_EQ(label.LineCount(), 2);
    EXPECT_THROW(label.SetFontSize(0), std::invalid_argument);
}

TEST(ProgressBar, SetsItsFillImageAtOnceAndClamps) {
    Scene scene;
    GameObject& bar = scene.CreateGameObject("Bar");
    auto& fill = scene.CreateGameObject("Fill", &bar.GetTransform()).AddComponent<Image>();
    auto& progress = bar.AddComponent<ProgressBar>();
    // No fill image is set yet; the value is kept and handed over when one arrives.
    progress.SetValue(0.25f);
    progress.SetFillImage(&fill);
    EXPECT_EQ(fill.FillAmount(), 0.25f) << "a new fill image takes the current value";
    progress.SetValue(2.0f / 3.0f);
    EXPECT_EQ(fill.FillAmount(), 2.0f / 3.0f);
    progress.SetValue(7);
    EXPECT_EQ(progress.Value(), 1.0f);
    EXPECT_EQ(fill.FillAmount(), 1.0f);
    // Zero divided by zero is NaN, which has no nearest end of the range to clamp to, so it is
    // refused instead.
    EXPECT_THROW(progress.SetValue(0.0f / 0.0f), std::invalid_argument);
}

// The triangles cover exactly the filled part: checked through their area and their extent.
TEST(ImageMesh, CoversTheFilledPartOfTheShape) {
    const Rect square{100, 200, 80, 80};
    const float full = 80 * 80;
    struct Case {
        ImageShape shape;
        FillMethod method;
        float fill, areaFraction;
    };
    // Fractions are of the whole 80 x 80 square. A circle fills pi / 4 of it, so a quarter turn
    // gives pi / 16, and the cross loses four corner squares with sides of 0.33. An eighth of a
    // radial turn covers exactly an eighth of the square, the triangle from the middle of a side
    // to a corner.
    const Case cases[] = {
        {ImageShape::Rect, FillMethod::Horizontal, 1, 1},
        {ImageShape::Rect, FillMethod::Horizontal, 0.3f, 0.3f},
        {ImageShape::Rect, FillMethod::Vertical, 0.75f, 0.75f},
        {ImageShape::Rect, FillMethod::Radial, 0.125f, 0.125f},
        {ImageShape::Rect, FillMethod::Radial, 0.5f, 0.5f},
        {ImageShape::Rect, FillMethod::Radial, 0.625f, 0.625f},
        {ImageShape::Circle, FillMethod::Horizontal, 1, 3.14159265f / 4},
        {ImageShape::Circle, FillMethod::Radial, 0.25f, 3.14159265f / 16},
        {ImageShape::Cross, FillMethod::Horizontal, 1, 1 - 4 * 0.33f * 0.33f},
        {ImageShape::Rect, FillMethod::Horizontal, 0, 0},
    };
    for (const Case& c : cases) {
        const auto mesh = ImageMesh::Build(c.shape, square, 0, c.method, c.fill, Color::White());
        EXPECT_EQ(mesh.size() % 3, 0u);
        // The tolerance leaves room for curves, which triangles can only approximate with straight
        // edges.
        EXPECT_NEAR(Area(mesh) / full, c.areaFraction, 0.01f)
            << static_cast<int>(c.shape) << " " << static_cast<int>(c.method) << " " << c.fill;
    }

    const auto left =
        ImageMesh::Build(ImageShape::RoundedRect, square, 10, FillMethod::Horizontal, 0.4f, Color::White());
    // The cut is at 100 + 32 = 132. Checking each vertex catches triangles that reach past it,
    // which the area alone could hide.
    for (const UiVertex& v : left) {
        EXPECT_LE(v.Position.x, 100 + 0.4f * 80 + 1e-3f);
    }
    const auto quarter =
        ImageMesh::Build(ImageShape::Rect, square, 0, FillMethod::Radial, 0.25f, Color::White());
    for (const UiVertex& v : quarter) {
        // The centre of the square is (140, 240), so the quarter must stay on or beyond it on both
        // axes.
        EXPECT_GE(v.Position.x, 140 - 1e-3f) << "the first quarter turn is the top-right quarter";
        EXPECT_GE(v.Position.y, 240 - 1e-3f);
    }
    const float rounded = Area(
        ImageMesh::Build(ImageShape::RoundedRect, square, 10, FillMethod::Horizontal, 1, Color::White()));
    // Each corner loses the part of a 10 x 10 square outside a quarter circle, about 86 of the
    // 6400 in total.
    EXPECT_NEAR(rounded, full - (4 - 3.14159265f) * 100, 3) << "four corners of radius 10 cut away";
}

TEST_F(Ui, AnImageMeshCarriesItsButtonTintAndGroupAlpha) {
    int clicks = 0;
    Button& button = ClickCounter("B", canvasObject, {0, 0, 50, 50}, clicks);
    Image& image = *button.GetComponent<Image>();
    image.SetColor({1, 0.5f, 0, 1});
    // The group sits on the canvas, not on the button, so its alpha has to be inherited.
    canvasObject.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    button.SetInteractable(false);
    const auto mesh = image.BuildMesh();
    ASSERT_FALSE(mesh.empty());
    // Image colour, button tint and group alpha multiply. Green becomes 0.5 x 0.7 = 0.35, and
    // alpha is the tint's 0.6 halved by the group to 0.3.
    const Color expected{0.7f, 0.35f, 0, 0.3f};
    EXPECT_NEAR(mesh[0].Color.g, expected.g, 1e-6);
    EXPECT_NEAR(mesh[0].Color.a, expected.a, 1e-6);
    EXPECT_NEAR(Area(mesh), 2500, 1e-2);
}
