/*
 * Steps an Animator through a Scene in frames of known length and checks which state it is in,
 * what its clips write to objects and which warnings or errors come out. A test builds an
 * AnimatorController from parameters, clips, states and transitions, puts it in a Rig, sets
 * parameters and then runs frames, because a parameter change moves the state only when the scene
 * steps. Fader stands at the receiving end of float curves and clip events. The last test needs no
 * scene, since bad content is rejected while it is being built.
 */
#include "engine/anim/Animator.h"

#include "engine/base/LogCapture.h"
#include "engine/scene/IAnimatable.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes the "alpha" float and records the animation events it is sent.
class Fader : public Component, public IAnimatable {
public:
    // Starts at 1 so that a clip writing 0 on its first frame can be told from one that wrote
    // nothing.
    float alpha = 1;
    std::vector<std::string> events;

    bool SetAnimatedFloat(std::string_view property, float value) override {
        // The result says whether the name belongs to this component; other names leave alpha
        // untouched.
        if (property != "alpha") {
            return false;
        }
        alpha = value;
        return true;
    }
    bool ReceiveAnimationEvent(std::string_view function, int argument) override {
        // Kept as "function:argument", for example "PlayFeedback:2".
        events.push_back(std::string(function) + ":" + std::to_string(argument));
        return true;
    }
};

// Closed -> Opening on the trigger "Open"; Opening -> Closed once its 0.5 s clip has played.
std::shared_ptr<AnimatorController> BoxController() {
    // Closed is added first and is the state a new animator starts in. "Skip" is declared but used
    // by no transition, which lets a test show that such a trigger stays set.
    auto c = std::make_shared<AnimatorController>("Box");
    c->AddTrigger("Open")
        .AddTrigger("Skip")
        .AddClip(AnimationClip("Closed", 0))
        .AddClip(AnimationClip("Opening", 0.5f))
        .AddState("Closed", "Closed")
        .AddState("Opening", "Opening")
        .AddTransition("Closed", "Opening", {AnimatorCondition::IfTrigger("Open")})
        .AddTransition("Opening", "Closed", {}, AnimatorController::WhenFinished);
    return c;
}

// The scene must stay the first member: object and animator are references to things created in
// it, and members are initialised in the order they are declared.
struct Rig {
    Scene scene;
    GameObject& object = scene.CreateGameObject("rig");
    Animator& animator = object.AddComponent<Animator>();

    explicit Rig(std::shared_ptr<AnimatorController> controller) {
        animator.SetController(std::move(controller));
    }
    // Steps of 1/8 s keep the clip times exact.
    void Frames(int count, double seconds = 0.125) {
        for (int i = 0; i < count; ++i) {
            scene.Step(seconds);
        }
    }
};

} // namespace

TEST(Animator, TriggerIsConsumedByTheTransitionThatUsesItAndResetClearsIt) {
    Rig rig(BoxController());
    EXPECT_EQ(rig.animator.ClipCount(), 2u);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Closed");

    rig.animator.SetTrigger("Open");
    EXPECT_TRUE(rig.animator.IsTriggerSet("Open"));
    // One frame is enough to take the transition and use up the trigger.
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Opening");
    EXPECT_FALSE(rig.animator.IsTriggerSet("Open"));

    // Set while no transition of the current state uses it: it waits until one does.
    rig.animator.SetTrigger(Animator::StringToHash("Open"));
    rig.Frames(1);
    EXPECT_TRUE(rig.animator.IsTriggerSet("Open"));
    // The clip is at 0.125 s and needs three more frames to reach 0.5 s, which leaves the fourth
    // for going back into Opening.
    rig.Frames(4); // the opening finishes, back to Closed, which takes the waiting trigger at once
    EXPECT_EQ(rig.animator.CurrentStateName(), "Opening");
    EXPECT_FALSE(rig.animator.IsTriggerSet("Open"));

    // Playing the clip through takes at most four frames, and no trigger is waiting, so after five
    // the state has settled in Closed.
    rig.Frames(5);
    ASSERT_EQ(rig.animator.CurrentStateName(), "Closed");
    rig.animator.SetTrigger("Open");
    // Set and reset fall between two frames, so no transition ever sees the trigger.
    rig.animator.ResetTrigger("Open");
    rig.Frames(3);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Closed");
    // A trigger nothing uses is never consumed.
    rig.animator.SetTrigger("Skip");
    rig.Frames(3);
    EXPECT_TRUE(rig.animator.IsTriggerSet("Skip"));
}

TEST(Animator, ExitTimeWaitsForTheStateToFinish) {
    Rig rig(BoxController());
    rig.animator.SetTrigger("Open");
    // This frame only enters Opening, at time 0; the clip time starts to count with the next one.
    rig.Frames(1);
    rig.Frames(3); // 0.375 s into a 0.5 s clip
    EXPECT_EQ(rig.animator.CurrentStateName(), "Opening");
    // 0.375 s of 0.5 s is 0.75 of the clip.
    EXPECT_FLOAT_EQ(rig.animator.CurrentStateNormalizedTime(), 0.75f);
    // The fourth frame brings the time to exactly 0.5 s, which already counts as finished.
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Closed");
}

TEST(Animator, ConditionsDecideTransitions) {
    struct Case {
        const char* name;
        AnimatorCondition condition;
        std::function<void(Animator&)> set;
        // Whether one frame after set must lead from A to B.
        bool fires;
    };
    // Greater and less are strict: 5 is not greater than 5. The cases that must not fire guard
    // against a condition that is ignored or compared the wrong way round.
    const std::vector<Case> cases = {
        {"bool true", AnimatorCondition::IfTrue("Show"), [](Animator& a) { a.SetBool("Show", true); }, true},
        {"bool still false", AnimatorCondition::IfTrue("Show"), [](Animator& a) { a.SetBool("Show", false); },
         false},
        {"bool false", AnimatorCondition::IfFalse("Shown"), [](Animator& a) { a.SetBool("Shown", false); },
         true},
        {"int equals", AnimatorCondition::IfEquals("animation", 5),
         [](Animator& a) { a.SetInteger("animation", 5); }, true},
        {"int differs", AnimatorCondition::IfEquals("animation", 5),
         [](Animator& a) { a.SetInteger("animation", 8); }, false},
        {"int not equal", AnimatorCondition::IfNotEqual("animation", 0),
         [](Animator& a) { a.SetInteger("animation", 8); }, true},
        {"int greater", AnimatorCondition::IfGreater("animation", 4),
         [](Animator& a) { a.SetInteger("animation", 5); }, true},
        {"int not greater", AnimatorCondition::IfGreater("animation", 5),
         [](Animator& a) { a.SetInteger("animation", 5); }, false},
        {"int less", AnimatorCondition::IfLess("animation", 0),
         [](Animator& a) { a.SetInteger("animation", -1); }, true},
        {"float greater", AnimatorCondition::IfGreater("speed", 0.5),
         [](Animator& a) { a.SetFloat("speed", 0.75f); }, true},
        {"float less", AnimatorCondition::IfLess("speed", 0.5),
         [](Animator& a) { a.SetFloat("speed", 0.75f); }, false},
    };
    for (const Case& c : cases) {
        // Every case gets the same parameters and two states, so only the condition and the value
        // set can decide the result.
        auto controller = std::make_shared<AnimatorController>("Test");
        // "Shown" starts as true, so the "bool false" case fires because of its SetBool and not
        // because of the starting value.
        controller->AddBool("Show")
            .AddBool("Shown", true)
            .AddInteger("animation")
            .AddFloat("speed")
            .AddState("A")
            .AddState("B")
            .AddTransition("A", "B", {c.condition});
        Rig rig(controller);
        c.set(rig.animator);
        rig.Frames(1);
        EXPECT_EQ(rig.animator.CurrentStateName(), c.fires ? "B" : "A") << c.name;
    }
}

TEST(Animator, BoolTransitionsGoBothWaysAndAnyStateDoesNotRestartItself) {
    auto controller = std::make_shared<AnimatorController>("Cloud");
    // "Hidden" has no clip and still takes part in transitions like the others.
    controller->AddBool("Show", true)
        .AddInteger("animation")
        .AddClip(AnimationClip("Loop", 1, true))
        .AddState("Shown", "Loop")
        .AddState("Hidden")
        .AddState("Dead", "Loop")
        .AddTransition("Shown", "Hidden", {AnimatorCondition::IfFalse("Show")})
        .AddTransition("Hidden", "Shown", {AnimatorCondition::IfTrue("Show")})
        .AddAnyStateTransition("Dead", {AnimatorCondition::IfEquals("animation", 5)});
    Rig rig(controller);
    // Show starts as true, so the first frame gives no reason to leave Shown.
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Shown");
    rig.animator.SetBool("Show", false);
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Hidden");
    rig.animator.SetBool("Show", true);
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Shown");

    // The state is Shown, which has no transition of its own to Dead; only the any-state one can
    // lead there.
    rig.animator.SetInteger("animation", 5);
    rig.Frames(1);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Dead");
    rig.Frames(3);
    EXPECT_EQ(rig.animator.CurrentStateName(), "Dead");
    // The parameter is still 5 on all three frames. Entering again each time would keep the time
    // at 0 instead of 3 x 0.125 s.
    EXPECT_FLOAT_EQ(rig.animator.CurrentStateTime(), 0.375f) << "the any-state transition must not re-enter";
}

TEST(Animator, StateDrivesPropertiesOfItsObjectAndChildrenOverTime) {
    auto controller = std::make_shared<AnimatorController>("Lid");
    // An empty path means the animator's own object, and "Lid/Spark" a child of its child. Every
    // key holds three numbers; the float and active curves carry their value in the first.
    controller->AddBool("Open")
        .AddClip(AnimationClip("Idle", 0))
        .AddClip(AnimationClip("Open", 1)
                     .Position("Lid", {{0, {0, 0, 0}}, {1, {0, 2, 0}}})
                     .EulerAngles("Lid", {{0, {0, 0, 0}}, {1, {90, 0, 0}}})
                     .Scale("", {{0, {1, 1, 1}}, {0.5f, {2, 2, 2}}})
                     .Float("", "alpha", {{0, {0, 0, 0}}, {1, {1, 0, 0}}})
                     .Active("Lid/Spark", {{0, {0, 0, 0}}, {0.75f, {1, 0, 0}}}))
        .AddState("Idle", "Idle")
        .AddState("Open", "Open")
        .AddTransition("Idle", "Open", {AnimatorCondition::IfTrue("Open")});
    Rig rig(controller);
    auto& fader = rig.object.AddComponent<Fader>();
    // The names and the nesting must match the paths in the clip, or its curves would find no
    // target.
    auto& lid = rig.scene.CreateGameObject("Lid", &rig.object.GetTransform());
    auto& spark = rig.scene.CreateGameObject("Spark", &lid.GetTransform());

    rig.animator.SetBool("Open", true);
    rig.Frames(1); // enters Open at time 0
    // The first keys are applied on the very frame that enters the state: alpha has gone from 1 to
    // 0.
    EXPECT_FLOAT_EQ(fader.alpha, 0);
    EXPECT_FALSE(spark.ActiveSelf());

    rig.Frames(4); // 0.5 s in
    const Vector3 p = lid.GetTransform().LocalPosition();
    // Halfway through the clip the height is halfway from 0 to 2, as the angle below is halfway to
    // 90 degrees.
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(lid.GetTransform().LocalRotation().EulerAngles().x, 45.0f, 1e-2f);
    EXPECT_NEAR(rig.object.GetTransform().LocalScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(fader.alpha, 0.5f, 1e-4f);
    // Activity is not blended between keys: at 0.5 s a blend would give about 0.67, yet the object
    // stays off until the key at 0.75 s.
    EXPECT_FALSE(spark.ActiveSelf());

    // Fourteen frames after entering make 1.75 s in a clip of 1 s that does not loop.
    rig.Frames(10); // past the end: the last keys hold
    EXPECT_NEAR(lid.GetTransform().LocalPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(fader.alpha, 1.0f, 1e-4f);
    EXPECT_TRUE(spark.ActiveSelf());
}

TEST(Animator, LoopingClipWrapsAndSendsItsEventsEveryCycle) {
    auto controller = std::make_shared<AnimatorController>("Bounce");
    controller
        ->AddClip(AnimationClip("Bounce", 1, true)
                      .Position("", {{0, {0, 0, 0}}, {1, {0, 1, 0}}})
                      .Event(0.25f, "PlayFeedback", 2))
        .AddState("Bounce", "Bounce");
    Rig rig(controller);
    auto& fader = rig.object.AddComponent<Fader>();
    // The only state is current from the start, so this frame already counts and the clip is at
    // 0.2 s, just before the event at 0.25 s.
    rig.Frames(1, 0.2);
    EXPECT_TRUE(fader.events.empty());
    // At 0.3 s the event has been passed and is sent once.
    rig.Frames(1, 0.1);
    EXPECT_EQ(fader.events, std::vector<std::string>{"PlayFeedback:2"});
    rig.Frames(1, 0.95); // 1.25 s: wrapped, and the event passed a second time
    // The time 1.25 s wraps to 0.25 s, a quarter of the way up. A clip that held its end would be
    // at 1.
    EXPECT_NEAR(rig.object.GetTransform().LocalPosition().y, 0.25f, 1e-3f);
    EXPECT_EQ(fader.events.size(), 2u);
}

TEST(Animator, UnknownOrMistypedParametersWarnOnceAndReadAsZero) {
    LogCapture log;
    Rig rig(BoxController());
    rig.animator.SetBool("Opne", true);
    rig.animator.SetBool("Opne", true);
    EXPECT_FALSE(rig.animator.GetBool("Opne"));
    EXPECT_EQ(rig.animator.GetInteger("Open"), 0); // a trigger, not an integer
    // Two writes and one read of "Opne" give one warning, and reading the trigger as an integer
    // gives the other.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Opne\""));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "\"Open\" of controller \"Box\" is of type trigger, not integer"));

    // An animator without a controller can still be asked and set; the value written is not kept
    // and reads back as 0.
    Animator& bare = rig.scene.CreateGameObject("bare").AddComponent<Animator>();
    EXPECT_EQ(bare.ClipCount(), 0u);
    EXPECT_EQ(bare.CurrentStateName(), "");
    bare.SetInteger("animation", 5);
    EXPECT_EQ(bare.GetInteger("animation"), 0);
}

TEST(Animator, HashIsStableFnv1a) {
    // FNV-1a starts from this number, so text without characters gives it back unchanged. Both
    // expected values exceed the largest int, hence the casts to a negative one.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(0x811c9dc5u));
    // One round of the algorithm: the start value is xored with the character code 0x61, then
    // multiplied by 0x01000193, keeping 32 bits.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_NE(Animator::StringToHash("Open"), Animator::StringToHash("Opening"));
}

TEST(AnimatorController, BadContentIsRejectedWithItsName) {
    struct Case {
        // A piece of the error text that names the culprit.
        const char* expected;
        std::function<void(AnimatorController&)> build;
    };
    // "n" exists but is an integer, so a condition on a bool cannot use it.
    const std::vector<Case> cases = {
        {"\"Nowhere\"",
         [](AnimatorController& c) { c.AddTransition("A", "Nowhere", {AnimatorCondition::IfTrue("b")}); }},
        {"\"missing\"",
         [](AnimatorController& c) { c.AddTransition("A", "B", {AnimatorCondition::IfTrue("missing")}); }},
        {"\"n\"", [](AnimatorController& c) { c.AddTransition("A", "B", {AnimatorCondition::IfTrue("n")}); }},
        {"\"b\" declared twice", [](AnimatorController& c) { c.AddBool("b"); }},
        {"\"NoClip\"", [](AnimatorController& c) { c.AddState("C", "NoClip"); }},
        {"neither conditions nor an exit time", [](AnimatorController& c) { c.AddTransition("A", "B", {}); }},
        {"\"A\" added twice", [](AnimatorController& c) { c.AddState("A"); }},
    };
    for (const Case& test : cases) {
        AnimatorController c("Broken");
        // Valid so far; each build function then adds a single mistake to it.
        c.AddBool("b").AddInteger("n").AddState("A").AddState("B");
        // Caught by hand rather than with EXPECT_THROW because the message has to be read. It must
        // name both the controller and the bad part.
        try {
            test.build(c);
            ADD_FAILURE() << "no error for " << test.expected;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"Broken\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(test.expected), std::string::npos) << e.what();
        }
    }
    // Refused in turn: a key at 2 s in a 1 s clip, keys that go back in time, and an event after
    // the end.
    EXPECT_THROW(AnimationClip("Clip", 1).Position("", {{2, {}}}), std::invalid_argument);
    EXPECT_THROW(AnimationClip("Clip", 1).Scale("", {{0.5f, {}}, {0.25f, {}}}), std::invalid_argument);
    EXPECT_THROW(AnimationClip("Clip", 1).Event(1.5f, "Late"), std::invalid_argument);
}
