/*
 * Tests the handler base through a minimal subclass in a scene built by hand, so that showing,
 * hiding, finding a popup by name and handling a duplicate can be checked without the game.
 * PopupScene fills a catalogue with templates and then adds the handler; a show finds the popup
 * under the handler's name, keeps it and uses it again until it is destroyed. The subclass's
 * counter and name are static and outlive a scene: each PopupScene resets the counter, but a test
 * that changes the name must put it back.
 */
#include "popups/PopUpHandler.h"

#include "engine/base/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/RectTransform.h"
#include "support/BareScene.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <string>

using namespace zoo;
using zoo::test::TestScene;

namespace {

class TestPopUpHandler : public PopUpHandler<TestPopUpHandler> {
public:
    static inline int postAwakes = 0;
    // Read in PostAwake, so it must be set before PopupScene is built; a later change does not
    // reach a handler that is already awake.
    static inline std::string name = "Test";

    void PostAwake() override {
        ++postAwakes;
        PopUpName = name;
    }
    // Lets a test look at the popup the base holds without causing a lookup. It is null as long as
    // none is held.
    engine::Popup* Held() const { return popUp.Get(); }
};

// The handler base that every popup handler of the game inherits, on a scene of its own: a canvas with
// a router and a popup catalogue holding "Test" (and "Other"), popups that are only rectangles.
struct PopupScene {
    engine::Scene scene;
    engine::PopupCatalogue* catalogue = nullptr;
    engine::GameObject* handlers = nullptr;

    explicit PopupScene(bool destroyAfterHide = false, bool registerTest = true) {
        // Must come before the handler is added, whose own PostAwake is the first to be counted.
        TestPopUpHandler::postAwakes = 0;
        engine::Scene::BuildScope build(scene);
        engine::GameObject& ui = scene.CreateGameObject("UI");
        ui.AddComponent<engine::Canvas>();
        ui.AddComponent<engine::PointerRouter>();
        engine::GameObject& popups = test::UiObject(scene, "Popups", ui.GetTransform(), {}, {1080, 1920});
        catalogue = &popups.AddComponent<engine::PopupCatalogue>();
        engine::PopupSettings settings;
        settings.DestroyAfterHide = destroyAfterHide;
        // A show or hide takes 0.1 seconds, so the runs of 0.2 and 0.3 seconds in the tests are
        // long enough to finish one.
        settings.ShowSeconds = 0.1F;
        settings.HideSeconds = 0.1F;
        const auto plain = [](engine::GameObject& root) {
            root.AddComponent<engine::RectTransform>().Stretch();
        };
        if (registerTest) {
            catalogue->Register("Test", engine::Template("Test", plain), settings);
        }
        catalogue->Register("Other", engine::Template("Other", plain), settings);
        handlers = &scene.CreateGameObject("Handlers");
        handlers->AddComponent<TestPopUpHandler>();
    }

    // Steps whole frames until the time is covered, so a duration is rounded up: one FrameSeconds
    // gives one step, and zero gives none.
    void RunFor(double seconds) {
        for (double t = 0; t < seconds; t += TestScene::FrameSeconds) {
            scene.Step(TestScene::FrameSeconds);
        }
    }
};

} // namespace

TEST(PopUpHandler, ASecondHandlerOfATypeDestroysItsOwnObject) {
    PopupScene popups;
    TestPopUpHandler* first = TestPopUpHandler::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TestPopUpHandler::postAwakes, 1);

    engine::GameObject& extra = popups.scene.CreateGameObject("Extra");
    engine::Ref<engine::GameObject> extraRef = &extra;
    extra.AddComponent<TestPopUpHandler>();
    EXPECT_EQ(TestPopUpHandler::postAwakes, 2) << "the duplicate runs PostAwake once before it goes";
    EXPECT_EQ(TestPopUpHandler::Instance.Get(), first);
    // The duplicate's object is checked after one step, while the first handler must be the
    // Instance both before and after it.
    popups.RunFor(TestScene::FrameSeconds);
    EXPECT_FALSE(extraRef) << "its scene object is destroyed";
    EXPECT_EQ(TestPopUpHandler::Instance.Get(), first);
}

TEST(PopUpHandler, ShowTwiceShowsTheSamePopupInstance) {
    PopupScene popups;
    TestPopUpHandler& handler = *TestPopUpHandler::Instance;
    handler.ShowPopUp();
    engine::Popup* shown = handler.Held();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsShowing());
    popups.RunFor(0.2);
    EXPECT_TRUE(shown->IsVisible());

    handler.ShowPopUp();
    EXPECT_EQ(handler.Held(), shown);
    // Comparing the pointers shows that the handler kept its popup; the count shows that the
    // catalogue made no second one on the side.
    EXPECT_EQ(popups.catalogue->LivePopups().size(), 1U);
}

TEST(PopUpHandler, ShowAfterTheHeldPopupWasDestroyedLooksItUpAgain) {
    PopupScene popups(true);
    TestPopUpHandler& handler = *TestPopUpHandler::Instance;
    handler.ShowPopUp();
    // Kept as a Ref so that the destruction can be seen below, when the handler itself no longer
    // leads to the old popup.
    engine::Ref<engine::Popup> first = handler.Held();
    popups.RunFor(0.2);
    handler.HidePopUp();
    EXPECT_TRUE(first->IsHiding());
    popups.RunFor(0.3);
    EXPECT_FALSE(first) << "the catalogue destroys this popup once hidden";

    handler.ShowPopUp();
    ASSERT_NE(handler.Held(), nullptr);
    EXPECT_TRUE(handler.Held()->IsShowing()) << "a fresh instance, shown";
}

TEST(PopUpHandler, HideOnAHiddenOrNeverShownPopupDoesNothing) {
    PopupScene popups;
    TestPopUpHandler& handler = *TestPopUpHandler::Instance;
    // The first hide comes before any show, the one further down comes after a finished hide. Both
    // must leave things as they are.
    handler.HidePopUp();
    EXPECT_TRUE(popups.catalogue->LivePopups().empty()) << "no lookup for a hide";

    handler.ShowPopUp();
    popups.RunFor(0.2);
    handler.HidePopUp();
    popups.RunFor(0.3);
    ASSERT_TRUE(handler.Held()->IsHidden());
    handler.HidePopUp();
    EXPECT_TRUE(handler.Held()->IsHidden());
}

TEST(PopUpHandler, AMissingPopupFailsTheShowAndTheNextShowLooksUpAgain) {
    // The destructor restores the shared name even when an ASSERT leaves the test early. Declared
    // before the scene, it runs after the scene is gone.
    struct NameBack {
        ~NameBack() { TestPopUpHandler::name = "Test"; }
    } nameBack;
    TestPopUpHandler::name = "Missing";
    PopupScene popups;
    TestPopUpHandler& handler = *TestPopUpHandler::Instance;
    try {
        // Called directly, the error reaches the test and can be inspected. The click further down
        // raises the same error inside a frame, where it must end up in the log.
        handler.ShowPopUp();
        ADD_FAILURE() << "a show without a popup must fail";
    } catch (const PopUpNotFoundError& error) {
        EXPECT_STREQ(error.what(), "Where the f is Pop Up???");
        EXPECT_EQ(error.PopUpName(), "Missing");
    }
    EXPECT_EQ(handler.Held(), nullptr) << "the handler's state is unchanged";

    // Through the frame loop the error ends the operation, not the game.
    engine::LogCapture log;
    engine::Button& button =
        test::UiButton(popups.scene, "Open", popups.scene.Find("UI")->GetTransform(), {0, 0});
    bool after = false;
    button.OnClick.Add([&handler, &after] {
        handler.ShowPopUp();
        after = true;
    });
    engine::Input& input = *popups.scene.FindObjectOfType<engine::Input>();
    // The area is 1080 x 1920, so 540, 960 is its middle, where the button sits with an offset of
    // zero. Press and release are both queued before the frames run.
    input.PressFinger(0, {540, 960});
    input.ReleaseFinger(0, {540, 960});
    popups.RunFor(TestScene::FrameSeconds * 2);
    EXPECT_FALSE(after) << "the rest of the caller's steps do not run";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Where the f is Pop Up???"));

    // The name is registered only now, after two failed shows, to prove that a failure is not
    // remembered and the same handler recovers.
    popups.catalogue->Register("Missing", engine::Template("Missing", [](engine::GameObject& root) {
                                   root.AddComponent<engine::RectTransform>().Stretch();
                               }));
    handler.ShowPopUp();
    ASSERT_NE(handler.Held(), nullptr);
    EXPECT_TRUE(handler.Held()->IsShowing());
}
