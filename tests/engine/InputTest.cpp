/*
 * Checks how finger, key and text input is queued, checked and delivered, and how presses are
 * shared between the UI and the world. Calls such as PressFinger are checked at once but only
 * queued; scene.Step then raises the matching events. Tests listen through Recorder, or through
 * WorldPointer for presses that no UI element takes, and compare the recorded lines. The scene
 * must therefore be stepped before anything is expected to arrive.
 */
#include "engine/input/Input.h"

#include "engine/base/LogCapture.h"
#include "engine/input/PointerRouter.h"
#include "engine/input/WorldPointer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The casts cut off fractions, so tests that compare these lines should use whole coordinates.
std::string Describe(const char* what, int id, Vector2 p) {
    return std::string(what) + " " + std::to_string(id) + " " + std::to_string(static_cast<int>(p.x)) + "," +
           std::to_string(static_cast<int>(p.y));
}

// Records what an Input delivers, as lines such as "press 0 10,20".
struct Recorder {
    std::vector<std::string> lines;
    // Declared after the lines so that it is destroyed first: the listeners are disconnected
    // before the list they write to goes away.
    std::vector<ScopedConnection> connections;

    // The listeners capture this, so a Recorder must stay where it was built and must not outlive
    // its use by being copied or moved. Keys are recorded by their enum number, so reordering the
    // enum changes the expected lines.
    explicit Recorder(Input& input) {
        connections.push_back(input.FingerPressed.AddScoped(
            [this](int id, Vector2 p) { lines.push_back(Describe("press", id, p)); }));
        connections.push_back(input.FingerMoved.AddScoped(
            [this](int id, Vector2 p) { lines.push_back(Describe("move", id, p)); }));
        connections.push_back(input.FingerReleased.AddScoped(
            [this](int id, Vector2 p) { lines.push_back(Describe("release", id, p)); }));
        connections.push_back(input.KeyPressed.AddScoped(
            [this](Key key) { lines.push_back("key " + std::to_string(static_cast<int>(key))); }));
        connections.push_back(input.TextEntered.AddScoped(
            [this](const std::string& text) { lines.push_back("text " + text); }));
    }
};

} // namespace

TEST(Input, DeliversQueuedEventsInCallOrderInTheNextInputPhase) {
    Scene scene;
    Input& input = scene.CreateGameObject("Pointer").AddComponent<Input>();
    Recorder recorder(input);
    // Something else in the input phase must see the fingers as already delivered.
    bool downDuringFrame = false;
    // The probe runs within the step and stores what it sees, because checking after the step
    // could not tell whether delivery came before or after the rest of the input phase.
    auto probe = scene.BeforeFrame.AddScoped([&] { downDuringFrame = input.IsFingerDown(1); });

    input.PressFinger(1, {10, 20});
    input.MoveFinger(1, {15, 25});
    input.PressKey(Key::Backquote);
    input.EnterText("ls");
    input.ReleaseFinger(1, {15, 25});
    // Allowed although nothing has been delivered yet: a call is checked against the state that
    // the queued events lead to, in which finger 1 has been lifted.
    input.PressFinger(1, {30, 40});
    EXPECT_TRUE(recorder.lines.empty()) << "nothing arrives outside the frame loop";
    // The public state follows delivery and not the queue, so the finger still counts as up.
    EXPECT_FALSE(input.IsFingerDown(1));
    EXPECT_EQ(input.PendingCount(), 6u);

    scene.Step(1.0 / 60);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"press 1 10,20", "move 1 15,25", "key 0", "text ls",
                                                        "release 1 15,25", "press 1 30,40"}));
    EXPECT_TRUE(downDuringFrame);
    EXPECT_TRUE(input.IsFingerDown(1));
    // After press, move, release and press, the position is that of the second press.
    EXPECT_EQ(input.FingerPosition(1), (Vector2{30, 40}));
    EXPECT_EQ(input.PendingCount(), 0u);

    recorder.lines.clear();
    scene.Step(1.0 / 60);
    EXPECT_TRUE(recorder.lines.empty()) << "each event is delivered once";
}

// No case steps the scene, so the exception has to come from the faulty call itself and not from
// later delivery. Where a case makes several calls, the earlier ones are valid and set up the
// state that the last one breaks.
TEST(Input, RejectsFingerCallsThatDoNotFitTheFingersState) {
    struct Case {
        const char* name;
        std::function<void(Input&)> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"press twice",
         [](Input& i) {
             i.PressFinger(0, {});
             i.PressFinger(0, {});
         },
         "already down"},
        {"move while up", [](Input& i) { i.MoveFinger(0, {}); }, "not down"},
        {"release while up", [](Input& i) { i.ReleaseFinger(2, {}); }, "finger 2: it is not down"},
        {"release twice",
         [](Input& i) {
             i.PressFinger(0, {});
             i.ReleaseFinger(0, {});
             i.ReleaseFinger(0, {});
         },
         "not down"},
        {"negative id", [](Input& i) { i.PressFinger(-1, {}); }, "0 or more"},
        {"position not a number",
         [](Input& i) {
             i.PressFinger(0, {std::nanf(""), 1});
         },
         "not a finite number"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps a finger left down by one from affecting the next.
        Scene scene;
        Input& input = scene.CreateGameObject("Pointer").AddComponent<Input>();
        try {
            c.call(input);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Input, AFailingListenerEndsOnlyItsOwnEvent) {
    Scene scene;
    Input& input = scene.CreateGameObject("Pointer").AddComponent<Input>();
    Recorder recorder(input);
    // Added after the recorder's listener, so the key is recorded before this one throws.
    auto thrower = input.KeyPressed.AddScoped([](Key) { throw std::runtime_error("console broke"); });
    // Must exist before the step, since the error is logged during delivery and does not reach the
    // caller.
    LogCapture log;
    input.PressKey(Key::Enter);
    // Queued behind the failing key to show that delivery carries on with the next event.
    input.PressFinger(0, {1, 2});
    scene.Step(1.0 / 60);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"key 1", "press 0 1,2"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "console broke"));
}

TEST(Input, HoldsItsQueueWhileSwitchedOff) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("Pointer");
    Input& input = object.AddComponent<Input>();
    Recorder recorder(input);
    // Queued while the object is still on, so the test shows that switching off keeps waiting
    // events instead of dropping them.
    input.PressFinger(0, {5, 5});
    object.SetActive(false);
    scene.Step(1.0 / 60);
    EXPECT_TRUE(recorder.lines.empty());
    object.SetActive(true);
    scene.Step(1.0 / 60);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"press 0 5,5"}));
}

// A finger that lands on no UI element belongs to the world until it is lifted, even when it moves over
// an element on the way.
TEST(Input, APressNoElementTakesGoesToTheWorldWithItsMovesAndRelease) {
    Scene scene;
    GameObject& canvasObject = scene.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& panel = scene.CreateGameObject("Panel", &canvasObject.GetTransform());
    auto& rect = panel.AddComponent<RectTransform>();
    // Anchors and pivot at the origin make the panel cover 0 to 100 on both axes, so (50, 50) hits
    // it and (500, 500) misses.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({100, 100});
    panel.AddComponent<Image>();
    GameObject& system = scene.CreateGameObject("Pointer");
    system.AddComponent<PointerRouter>();
    // No Input is added by hand: adding the router is enough for one to be on the same object.
    Input& input = *system.GetComponent<Input>();
    WorldPointer* world = WorldPointer::Of(scene);
    ASSERT_NE(world, nullptr);

    std::vector<std::string> lines;
    auto a = world->Pressed.AddScoped([&](int id, Vector2 p) { lines.push_back(Describe("press", id, p)); });
    auto b = world->Moved.AddScoped([&](int id, Vector2 p) { lines.push_back(Describe("move", id, p)); });
    auto c =
        world->Released.AddScoped([&](int id, Vector2 p) { lines.push_back(Describe("release", id, p)); });

    input.PressFinger(0, {50, 50}); // on the panel: the UI takes it
    input.PressFinger(1, {500, 500});
    // The step delivers both presses and so settles who owns each finger; the moves that follow
    // are judged by that and not by where they end.
    scene.Step(1.0 / 60);
    EXPECT_TRUE(world->IsHeld(1));
    EXPECT_FALSE(world->IsHeld(0));
    // This point lies over the panel, yet finger 1 stays with the world because its press landed
    // outside.
    input.MoveFinger(1, {60, 60});
    input.MoveFinger(1, {60, 60}); // no change, no event
    // The reverse case: finger 0 leaves the panel but still belongs to the UI, so neither its move
    // nor its release appears in the lines.
    input.MoveFinger(0, {400, 400});
    input.ReleaseFinger(0, {400, 400});
    input.ReleaseFinger(1, {60, 60});
    scene.Step(1.0 / 60);

    EXPECT_EQ(lines, (std::vector<std::string>{"press 1 500,500", "move 1 60,60", "release 1 60,60"}));
    EXPECT_FALSE(world->IsHeld(1));
}
