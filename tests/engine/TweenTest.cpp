/*
 * Drives fades of a CanvasGroup's alpha through the TweenRunner and checks their timing, easing,
 * callbacks and errors. TweenRunner::Fade returns a shared handle for setting the delay, ease and
 * callback, while the scene's frames do the advancing, so nothing moves until Step runs. The tests
 * hold on to that handle to complete or kill a tween and to ask for its state after it has ended.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/TweenRunner.h"
#include "engine/math/Easing.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Sixteenths of a second add up exactly, so the checks can be exact too.
constexpr double Frame = 1.0 / 16;

class TweenTest : public ::testing::Test {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Step(Frame);
        }
    }

    Scene scene;
    // Must stay declared after scene, because members are initialised in declaration order and
    // this one is created inside it.
    CanvasGroup& group = scene.CreateGameObject("Overlay").AddComponent<CanvasGroup>();
};

} // namespace

TEST_F(TweenTest, WaitsForItsDelayThenFadesAndEnds) {
    group.SetAlpha(0);
    int completions = 0;
    auto tween = TweenRunner::Fade(group, 1, 0.5f);
    tween->SetDelay(0.5f).OnComplete([&] { ++completions; });

    // The delay of 0.5 s is 8 frames, so 7 frames stop one short of its end.
    Frames(7);
    EXPECT_EQ(group.Alpha(), 0) << "still in its delay";
    EXPECT_TRUE(tween->IsActive());
    group.SetAlpha(0.2f); // what the fade finds when its delay ends is where it starts from
    Frames(1);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.2f);
    // One frame is 0.0625 s of the 0.5 s fade, an eighth of the way from 0.2 to 1. Three more make
    // it half, 0.2 + 0.4 = 0.6.
    Frames(1);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.2f + 0.8f * 0.125f);
    Frames(3);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.6f);
    Frames(4);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_TRUE(tween->IsCompleted());
    EXPECT_EQ(completions, 1);
    Frames(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenRunner::Of(scene).ActiveCount(), 0u);
}

TEST_F(TweenTest, EasingCurvesReachTheirEndValueExactly) {
    struct Case {
        Ease ease;
        float halfway;
    };
    // Halfway, InCubic gives 0.5 cubed = 0.125, and OutCubic mirrors it as 1 - 0.125 = 0.875.
    const Case cases[] = {{Ease::Linear, 0.5f}, {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f}};
    for (const Case& c : cases) {
        group.SetAlpha(0.2f);
        auto tween = TweenRunner::Fade(group, 1, 1);
        tween->SetEase(c.ease);
        Frames(8);
        EXPECT_FLOAT_EQ(group.Alpha(), 0.2f + 0.8f * c.halfway) << static_cast<int>(c.ease);
        Frames(8);
        EXPECT_EQ(group.Alpha(), 1.0f) << static_cast<int>(c.ease);
        EXPECT_FALSE(tween->IsActive());
    }
    for (Ease ease : {Ease::Linear, Ease::InCubic, Ease::OutCubic, Ease::OutBack}) {
        EXPECT_EQ(Easing::Evaluate(ease, 0), 0.0f);
        EXPECT_FLOAT_EQ(Easing::Evaluate(ease, 1), 1.0f);
        EXPECT_FLOAT_EQ(Easing::Evaluate(ease, 2), 1.0f) << "clamped";
    }
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f), 1.0f) << "the pop overshoots";
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsTheCallbackOnce) {
    struct Case {
        const char* name;
        int framesBefore; // 2: in the delay, 6: halfway through the fade
    };
    for (Case c : {Case{"during the delay", 2}, Case{"while running", 6}}) {
        group.SetAlpha(0);
        int completions = 0;
        auto tween = TweenRunner::Fade(group, 0.9f, 0.5f);
        tween->SetDelay(0.25f).OnComplete([&] {
            ++completions;
            tween->Complete(); // completing from the callback does nothing more
        });
        // The delay takes 4 frames and the fade 8, so 2 frames stop inside the delay and 6 stop 2
        // frames into the fade.
        Frames(c.framesBefore);
        tween->Complete();
        EXPECT_EQ(group.Alpha(), 0.9f) << c.name;
        EXPECT_EQ(completions, 1) << c.name;
        tween->Complete();
        // A value the tween would not produce itself, so a late write during the next frames would
        // show.
        group.SetAlpha(0.3f);
        Frames(10);
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(group.Alpha(), 0.3f) << c.name << ": a completed tween no longer touches the value";
        EXPECT_FALSE(tween->IsActive());
    }
}

TEST_F(TweenTest, KilledOrOrphanedTweensEndWithoutTheirCallback) {
    int completions = 0;
    group.SetAlpha(0);
    auto killed = TweenRunner::Fade(group, 1, 0.5f);
    killed->OnComplete([&] { ++completions; });
    Frames(4);
    killed->Kill();
    const float where = group.Alpha();
    Frames(8);
    EXPECT_EQ(group.Alpha(), where);

    auto orphan = TweenRunner::Fade(group, 0, 0.5f);
    orphan->OnComplete([&] { ++completions; });
    // The group reference must not be used after this. The tween object lives on through the
    // shared pointer, so it can still be asked for its state.
    scene.Destroy(group.GetGameObject());
    Frames(10);
    EXPECT_FALSE(orphan->IsActive());
    orphan->Complete();
    EXPECT_EQ(completions, 0);
}

// A tween made during a frame begins on the next one, whether the runner updates before or after its maker.
TEST_F(TweenTest, BeginsOnTheFrameAfterItWasMade) {
    struct Maker : Component {
        CanvasGroup* target = nullptr;
        std::shared_ptr<Tween> made;
        void Update() override {
            if (!made) {
                // The fade lasts a single frame, so if it advanced in the frame that made it,
                // alpha would already be 1 at the first check.
                made = TweenRunner::Fade(*target, 1, static_cast<float>(Frame));
            }
        }
        int ExecutionOrder() const override { return -1; } // before the runner
    };
    TweenRunner::Of(scene);
    Frames(1); // the runner has started
    group.SetAlpha(0);
    auto& maker = scene.CreateGameObject("Maker").AddComponent<Maker>();
    // Set before the next Step, since Update dereferences the target.
    maker.target = &group;
    Frames(1);
    ASSERT_TRUE(maker.made);
    EXPECT_EQ(group.Alpha(), 0);
    Frames(1);
    EXPECT_EQ(group.Alpha(), 1);
}

TEST_F(TweenTest, RejectsBadArgumentsWithClearErrors) {
    // Each text is a fragment that the error message must contain, so a rejection for another
    // reason fails.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"outside 0..1", [&] { TweenRunner::Fade(group, 1.5f, 1); }},
        {"not 0 or more", [&] { TweenRunner::Fade(group, 1, -1); }},
        {"delay", [&] { TweenRunner::Fade(group, 1, 1)->SetDelay(std::nanf("")); }},
    };
    for (const auto& [message, call] : cases) {
        try {
            call();
            ADD_FAILURE() << message << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}
