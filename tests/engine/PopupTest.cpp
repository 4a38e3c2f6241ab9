/*
 * Drives popups from a PopupCatalogue through showing, hiding, stacking and touch input in a scene
 * that is stepped by hand. The fixture registers three dialogs, and a test gets one by name, calls
 * Show or Hide, runs frames and then looks at its state or taps the screen. Time passes only
 * through Scene::Step, so every animation state can be hit exactly. A tap runs a frame as well and
 * so moves the animations on.
 */
#include "engine/ui/Popup.h"

#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Sixteenths of a second: the quarter-second animations take four frames.
constexpr double Frame = 1.0 / 16;
// The popup is kept after hiding, and showing and hiding take 0.25 seconds each: at 1/16 second
// per frame the alpha changes by 0.25 a frame.
const PopupSettings Quarter{false, 0.25f, 0.25f};

// A centred panel with an "ok" button and two "offer" buttons side by side.
Template Dialog() {
    // The callback fills in the objects below the root it is given, so each popup made from the
    // template has its own panel and buttons.
    return Template("Dialog", [](GameObject& root) {
        Scene& scene = root.GetScene();
        // Returns the new object, so that a Button can be added to it in the same expression.
        auto add = [&](const char* name, GameObject& parent, Vector2 position, Vector2 size) -> GameObject& {
            GameObject& object = scene.CreateGameObject(name, &parent.GetTransform());
            auto& rect = object.AddComponent<RectTransform>();
            rect.SetAnchoredPosition(position);
            rect.SetSizeDelta(size);
            object.AddComponent<Image>();
            return object;
        };
        GameObject& panel = add("Panel", root, {0, 0}, {600, 400});
        add("ok", panel, {0, -100}, {200, 80}).AddComponent<Button>();
        add("offer", panel, {-150, 100}, {100, 80}).AddComponent<Button>();
        add("offer", panel, {150, 100}, {100, 80}).AddComponent<Button>();
    });
}

class PopupTest : public ::testing::Test {
protected:
    PopupTest() {
        popupCanvas.SetPixelSize(1080, 1920);
        // Puts the popups above the Hud canvas that some tests add, which keeps its default order.
        popupCanvas.SetSortOrder(10);
        catalogue.Register("A", Dialog(), Quarter);
        catalogue.Register("B", Dialog(), Quarter);
        catalogue.Register("Gone", Dialog(), {true, 0.25f, 0.25f});
        GameObject& system = scene.CreateGameObject("Pointer");
        system.AddComponent<PointerRouter>();
        // Input is not added by the fixture itself. It is looked up after the router has been
        // added, which brings it onto the same object.
        input = system.GetComponent<Input>();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Step(Frame);
        }
    }

    // Press and release both happen before the one frame that handles them, so a tap costs exactly
    // 1/16 second of animation.
    void Tap(Vector2 p) {
        input->PressFinger(0, p);
        input->ReleaseFinger(0, p);
        Frames(1);
    }

    // The position is available for a hidden popup's button too; whether it can be touched is a
    // separate question, answered by IsOnScreen.
    static Vector2 PointOf(Button* button) { return *PointerRouter::ScreenPoint(button->GetGameObject()); }

    // Members are initialised in the order they are declared. The scene must come first, since the
    // objects below are created in it and refer to it.
    Scene scene;
    GameObject& popupObject = scene.CreateGameObject("Popups");
    Canvas& popupCanvas = popupObject.AddComponent<Canvas>();
    PopupCatalogue& catalogue = popupObject.AddComponent<PopupCatalogue>();
    Input* input = nullptr;
};

// Turns the four state queries into one word and checks that exactly one of them is true. Any
// other count gives "several", which matches no expected state.
const char* StateName(const Popup& p) {
    const bool flags[] = {p.IsHidden(), p.IsShowing(), p.IsVisible(), p.IsHiding()};
    const char* names[] = {"hidden", "showing", "visible", "hiding"};
    const char* found = "none";
    int set = 0;
    for (int i = 0; i < 4; ++i) {
        if (flags[i]) {
            found = names[i];
            ++set;
        }
    }
    return set == 1 ? found : "several";
}

} // namespace

TEST_F(PopupTest, QueriesFollowAnAnimatedShowAndHide) {
    Popup* popup = catalogue.Get("A");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(catalogue.Get("A"), popup) << "one live instance per name";
    CanvasGroup& group = *popup->GetComponent<CanvasGroup>();

    // Each step: what to do first, then frames to run, then the state and alpha expected.
    struct Step {
        const char* action;
        int frames;
        const char* state;
        float alpha;
    };
    // The steps build on each other. Showing reaches 0.25, 0.5 and, two frames later, 1. A hide of
    // two frames leads back to 0.5, from where Show climbs to 0.75 instead of starting at 0. The
    // last hide runs its full four frames.
    const Step steps[] = {
        {"", 0, "hidden", 0},         {"show", 0, "showing", 0},     {"", 1, "showing", 0.25f},
        {"show", 1, "showing", 0.5f}, // asking again does not hold it back
        {"", 2, "visible", 1},        {"show", 1, "visible", 1},     {"hide", 0, "hiding", 1},
        {"hide", 2, "hiding", 0.5f},  {"show", 1, "showing", 0.75f}, // turned round from where it was
        {"", 1, "visible", 1},        {"hide", 4, "hidden", 0},
    };
    for (const Step& s : steps) {
        const std::string action = s.action;
        if (action == "show") {
            popup->Show();
        } else if (action == "hide") {
            popup->Hide();
        }
        Frames(s.frames);
        EXPECT_STREQ(StateName(*popup), s.state) << "after " << s.action << " and " << s.frames << " frames";
        EXPECT_FLOAT_EQ(group.Alpha(), s.alpha) << s.state;
        // The game object is active exactly as long as the popup is not hidden.
        EXPECT_EQ(popup->GetGameObject().ActiveSelf(), !popup->IsHidden()) << s.state;
    }
    // With true the change is complete at once, without a frame being run.
    popup->Show(true);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->GetTransform().LocalScale().x, 1.0f);
    popup->Hide(true);
    EXPECT_TRUE(popup->IsHidden());
}

TEST_F(PopupTest, AHiddenPopupIsKeptOrDestroyedAsItsSettingsSay) {
    for (const char* name : {"A", "Gone"}) {
        // A Ref reads empty once its object is destroyed. A plain pointer would dangle in the
        // "Gone" round of this loop.
        Ref<Popup> first = catalogue.Get(name);
        const bool destroys = first->Settings().DestroyAfterHide;
        first->Show(true);
        Frames(1);
        first->Hide();
        // Three of the four frames leave the popup still hiding; the next one finishes it.
        Frames(3);
        EXPECT_TRUE(first->IsHiding()) << name;
        Frames(1);
        // Gone at the end of the frame in which its hide finished.
        EXPECT_EQ(!first, destroys) << name << ": a destroyed popup's reference reads empty";
        // The left side must come first: for a destroyed popup it ends the test before the empty
        // reference is used.
        EXPECT_TRUE(destroys || first->IsHidden()) << name;
        EXPECT_EQ(catalogue.FindLive(name) == nullptr, destroys) << name;
        Popup* again = catalogue.Get(name);
        // A kept popup is handed out again. For a destroyed one the reference is empty, while the
        // catalogue has made a new instance.
        EXPECT_EQ(again == first.Get(), !destroys) << name;
        EXPECT_TRUE(again->IsHidden());
    }
}

TEST_F(PopupTest, UnknownNamesAndBadRegistrations) {
    EXPECT_EQ(catalogue.Get("Nope"), nullptr);
    EXPECT_EQ(catalogue.FindLive("A"), nullptr) << "nothing made yet";
    EXPECT_EQ(&PopupCatalogue::Current(), &catalogue);
    EXPECT_THROW(catalogue.Register("A", Dialog()), std::invalid_argument);
    EXPECT_THROW(catalogue.Register("", Dialog()), std::invalid_argument);
    EXPECT_THROW(catalogue.Register("C", Template()), std::invalid_argument);
    EXPECT_THROW(catalogue.Register("D", Dialog(), {false, -1, 0}), std::invalid_argument);
    // A refused registration leaves nothing behind under its name.
    EXPECT_FALSE(catalogue.Contains("D"));

    Popup* gone = catalogue.Get("Gone");
    gone->Show(true);
    // No frame runs between this hide and the next Show. Destruction waits for the end of a frame,
    // so the plain pointer can still be called and reports the misuse by throwing.
    gone->Hide(true);
    EXPECT_THROW(gone->Show(), std::logic_error) << "destroyed after hiding";
}

TEST_F(PopupTest, ThePopupsStackInShowOrderAndBlockWhatIsUnder) {
    GameObject& worldUi = scene.CreateGameObject("Hud");
    worldUi.AddComponent<Canvas>();
    worldUi.AddComponent<Image>(); // fills its canvas
    int under = 0;
    worldUi.AddComponent<Button>().OnClick.Add([&] { ++under; });

    Popup* a = catalogue.Get("A");
    Popup* b = catalogue.Get("B");
    int okA = 0, okB = 0;
    a->FindButton("ok")->OnClick.Add([&] { ++okA; });
    b->FindButton("ok")->OnClick.Add([&] { ++okB; });
    EXPECT_EQ(catalogue.Topmost(), nullptr);
    // The 600 wide panel is centred on a canvas 1080 wide and covers x from 240 to 840, so a touch
    // at 20 misses it and every button on it.
    Tap({20, 20});
    EXPECT_EQ(under, 1);

    // The popup has alpha 0 at this moment, but it already blocks touches.
    a->Show();
    Tap({20, 20});
    EXPECT_EQ(under, 1) << "a showing popup already holds the touches under it";
    Frames(4);
    Tap(PointOf(a->FindButton("ok")));
    EXPECT_EQ(okA, 1);

    b->Show(true);
    EXPECT_EQ(catalogue.Topmost(), b);
    // Both dialogs have the same layout, so the two "ok" buttons lie at the same point and the tap
    // shows which popup is on top.
    Tap(PointOf(b->FindButton("ok")));
    EXPECT_EQ((std::vector{okA, okB}), (std::vector{1, 1})) << "B covers A";
    // A is already visible; showing it again moves it above B. The list runs from bottom to top,
    // with the topmost popup last.
    a->Show();
    EXPECT_EQ(catalogue.LivePopups(), (std::vector<Popup*>{b, a}));
    EXPECT_EQ(catalogue.Topmost(), a);

    a->Hide();
    Frames(1);
    // A's button is still at this point, but A is on its way out, so B's button below it receives
    // the tap.
    Tap(PointOf(a->FindButton("ok")));
    EXPECT_EQ((std::vector{okA, okB}), (std::vector{1, 2})) << "a hiding popup lets touches through";
    EXPECT_EQ(catalogue.Topmost(), b);
    b->Hide(true);
    // Together with the two frames since A's Hide, this is more than the four that A needs, so
    // both popups are gone and the Hud gets the next tap.
    Frames(4);
    Tap({20, 20});
    EXPECT_EQ(under, 2);
}

TEST_F(PopupTest, NamedButtonsAreFoundInOrderAndOnScreenOnlyWhileShown) {
    Popup* popup = catalogue.Get("A");
    const std::vector<Button*> offers = popup->FindButtons("offer");
    ASSERT_EQ(offers.size(), 2u);
    // The second argument is an index from zero among the buttons of that name. An index past the
    // last one gives null, as an unknown name does.
    EXPECT_EQ(popup->FindButton("offer", 1), offers[1]);
    EXPECT_EQ(popup->FindButton("offer", 2), nullptr);
    EXPECT_EQ(popup->FindButton("close"), nullptr);
    // The first "offer" was created at x = -150 and the second at 150, so the list follows the
    // order of creation.
    EXPECT_LT(PointOf(offers[0]).x, PointOf(offers[1]).x);

    EXPECT_FALSE(PointerRouter::IsOnScreen(offers[0]->GetGameObject())) << "hidden";
    popup->Show();
    EXPECT_FALSE(PointerRouter::IsOnScreen(offers[0]->GetGameObject())) << "alpha 0 on its first frame";
    Frames(1);
    EXPECT_TRUE(PointerRouter::IsOnScreen(offers[0]->GetGameObject()));
}

TEST_F(PopupTest, ANonModalPopupTakesOnlyTheTouchesOnItsOwnControls) {
    // Works on a copy, so the shared settings of the other dialogs stay modal.
    PopupSettings card = Quarter;
    card.Modal = false;
    catalogue.Register("Card", Dialog(), card);
    GameObject& worldUi = scene.CreateGameObject("Hud");
    worldUi.AddComponent<Canvas>();
    worldUi.AddComponent<Image>();
    int under = 0;
    worldUi.AddComponent<Button>().OnClick.Add([&] { ++under; });

    Popup* popup = catalogue.Get("Card");
    int ok = 0;
    popup->FindButton("ok")->OnClick.Add([&] { ++ok; });
    popup->Show(true);
    // This tap misses the panel and goes through to the Hud, while the next one hits "ok" and must
    // not reach the Hud as well. That leaves each counter at 1.
    Tap({20, 20});
    Tap(PointOf(popup->FindButton("ok")));
    EXPECT_EQ((std::vector{under, ok}), (std::vector{1, 1}));
}
