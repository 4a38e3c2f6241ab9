// When the window loop draws and how long it waits, on a made-up clock.

#include "engine/system/FramePacer.h"

#include "engine/anim/TweenRunner.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>
#include <optional>

using namespace engine;
using namespace std::chrono_literals;

namespace {

using Clock = FramePacer::Clock;
// Converted to the clock's own tick so that it can be compared exactly with differences of clock
// times. Inside Loop the same name means the method, not this constant.
const auto Frame =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FramePacer::PacedFrameSeconds));
constexpr auto Rest = 100ms;

// Runs frames the way the window loop does, each taking `work` before it is presented.
struct Loop {
    FramePacer pacer;
    // Time moves only when a test or the loop changes this value, so nothing here depends on the
    // speed of the machine.
    Clock::time_point now{};
    std::chrono::microseconds work{1000};

    // An empty shift stands for a picture that changed in a way no distance describes, and an
    // empty timed for a scene with nothing due. The order follows a real frame: the work passes,
    // the pacer decides, a drawn frame is reported as presented, and the clock jumps to the next
    // start.
    bool Frame(std::optional<float> shift, std::optional<double> timed = std::nullopt) {
        const auto began = now;
        now += work;
        const bool drawn = pacer.ShouldDraw(shift, timed, began);
        if (drawn) {
            pacer.Presented(now);
        }
        now = pacer.NextFrameAt(began, now, timed);
        return drawn;
    }
};

class Waiter : public Component {
public:
    void Update() override {}
    // Gives the scene a sequence whose only pending change is the end of this wait.
    Coroutine Wait(double seconds) { co_await WaitForSeconds{seconds}; }
};

} // namespace

TEST(FramePacer, PacesToSixtyAFrameUnlessPresentingIsSeenToWaitForVsync) {
    struct Case {
        const char* what;
        bool vsync;
        std::chrono::microseconds presentTakes;
        bool trusted;
        Clock::duration period;
    };
    for (const Case& c : {
             // Without trusted vsync, 1 ms of work is stretched to a full 1/60 s. With it, the 16
             // ms that presenting takes are the whole period and no wait is added.
             Case{"no vsync", false, 1000us, false, Frame},
             Case{"vsync that holds", true, 16000us, true, 16000us},
             Case{"vsync asked for but presents return at once", true, 1000us, false, Frame},
         }) {
        SCOPED_TRACE(c.what);
        Loop loop{FramePacer(c.vsync, 1.0 / 60)};
        loop.work = c.presentTakes;
        // Runs enough presented frames for the pacer to judge vsync. The timed value 0.0 keeps the
        // loop from resting meanwhile.
        for (int i = 0; i < FramePacer::VsyncSamples + 2; ++i) {
            ASSERT_TRUE(loop.Frame(std::nullopt, 0.0)) << "a tween's picture is drawn every frame";
        }
        EXPECT_EQ(loop.pacer.TrustsVsync(), c.trusted);
        const auto before = loop.now;
        loop.Frame(std::nullopt, 0.0);
        // The tolerance of 0.1 ms is well below the 0.67 ms between 16 ms and 1/60 s, so the two
        // periods can't be confused.
        EXPECT_NEAR(std::chrono::duration<double>(loop.now - before).count(),
                    std::chrono::duration<double>(c.period).count(), 1e-4)
            << "never sooner than the display or 60 a second";
    }
}

TEST(FramePacer, AStillPictureIsNotDrawnAndTheLoopRestsUntilInputOrATimedChange) {
    Loop loop{FramePacer(false, 1.0 / 60)};
    EXPECT_TRUE(loop.Frame(0.0f)) << "the first frame is always drawn";
    int drawn = 0;
    for (int i = 0; i < FramePacer::StillFramesBeforeRest; ++i) {
        drawn += loop.Frame(0.4f) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "less than a pixel away from what is shown";
    ASSERT_TRUE(loop.pacer.Resting());

    // Measures from one frame's start to the next, so the 1 ms of work is part of the wait and not
    // added to it.
    auto waited = [&](std::optional<float> shift, std::optional<double> timed) {
        const auto before = loop.now;
        loop.Frame(shift, timed);
        return loop.now - before;
    };
    EXPECT_EQ(waited(0.0f, std::nullopt), Rest);
    EXPECT_EQ(waited(0.0f, 5.0), Rest) << "a far timed change does not lengthen the rest";
    EXPECT_EQ(waited(0.0f, 0.03), 30ms) << "a sequence due soon is resumed on time";
    EXPECT_EQ(waited(0.0f, 0.0), Frame) << "a running tween is stepped at the full rate";

    // Once a second the shown picture is presented again, still or not.
    drawn = 0;
    // Ten rests of 100 ms make one second, so exactly one repeat falls due.
    for (int i = 0; i < 10; ++i) {
        drawn += loop.Frame(0.0f) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 1);

    loop.pacer.Wake();
    EXPECT_FALSE(loop.pacer.Resting()) << "input ends the rest";
    // A shift of 0 would normally mean no drawing, so the picture drawn next can only come from
    // this call.
    loop.pacer.Invalidate();
    EXPECT_TRUE(loop.Frame(0.0f)) << "a window that lost its picture draws it again";
}

TEST(FramePacer, OnceCalmOnlyTheAmbientLoopsMoveAndAreDrawnAtTheRestingRate) {
    Loop loop{FramePacer(false, 1.0 / 60)};
    // Animals rocking: every frame draws other triangles, and nothing is due: calm at once.
    for (int i = 0; i <= FramePacer::StillFramesBeforeRest; ++i) {
        ASSERT_TRUE(loop.Frame(std::nullopt));
    }
    ASSERT_TRUE(loop.pacer.Resting());
    const auto before = loop.now;
    EXPECT_TRUE(loop.Frame(std::nullopt)) << "the ambient loops are still drawn";
    EXPECT_EQ(loop.now - before, Rest);
    // The clock stands 100 ms after the last drawn frame began, too early for a picture that is
    // due every 500 ms.
    EXPECT_FALSE(loop.pacer.WantsPicture(std::nullopt, loop.now)) << "but only twice a second";
    EXPECT_TRUE(loop.pacer.WantsPicture(0.0, loop.now)) << "or whenever the scene has a change due";
    EXPECT_TRUE(loop.pacer.WantsPicture(std::nullopt, before + 500ms));

    // A slow drift stays calm; a fast move, or a change the scene has due, does not.
    EXPECT_TRUE(loop.Frame(1.5f));
    EXPECT_TRUE(loop.pacer.Resting());
    EXPECT_TRUE(loop.Frame(40.0f));
    EXPECT_FALSE(loop.pacer.Resting());
    // After the fast move the count starts over, and the same number of calm frames is needed to
    // rest again.
    for (int i = 0; i < FramePacer::StillFramesBeforeRest; ++i) {
        loop.Frame(std::nullopt);
    }
    ASSERT_TRUE(loop.pacer.Resting());
    EXPECT_TRUE(loop.Frame(std::nullopt, 0.0));
    EXPECT_FALSE(loop.pacer.Resting()) << "a popup opening on its own plays in full";
}

TEST(FramePacer, InputRunsTheNextFramesAtOnceAndTheFullRateGoesOnOnlyWhileSomethingIsUnderWay) {
    Loop loop{FramePacer(false, 1.0 / 60)};
    for (int i = 0; i <= FramePacer::StillFramesBeforeRest; ++i) {
        loop.Frame(std::nullopt);
    }
    ASSERT_TRUE(loop.pacer.Resting());

    // A tap that starts nothing: the ambient loops alone go on, and the loop rests again.
    loop.pacer.Wake();
    const auto tapped = loop.now;
    int frames = 0;
    int drawn = 0;
    while (loop.now < tapped + 1s) {
        const auto before = loop.now;
        // A skipped picture still has to move the clock on, or this loop would not end.
        if (!loop.pacer.WantsPicture(std::nullopt, loop.now)) {
            loop.now = loop.pacer.NextFrameAt(before, loop.now, std::nullopt);
            continue;
        }
        drawn += loop.Frame(std::nullopt) ? 1 : 0;
        // The last frame before the limit is left out, since the loop may already rest after it.
        if (++frames < FramePacer::StillFramesBeforeRest) {
            EXPECT_EQ(loop.now - before, Frame) << "the frames right after input come at the full rate";
        }
    }
    EXPECT_TRUE(loop.pacer.Resting());
    // The bound is the burst of full-rate frames after the tap plus about two pictures a second
    // for what remains.
    EXPECT_LE(drawn, FramePacer::StillFramesBeforeRest + 3) << "a second of ambient loops, not 60 frames";

    // A tap that opens something: played in full while it runs.
    loop.pacer.Wake();
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(loop.Frame(std::nullopt, 0.0));
        ASSERT_FALSE(loop.pacer.Resting());
    }
}

TEST(FramePacer, TheSceneReportsWhenItsSequencesAndTweensChangeNext) {
    Scene scene;
    EXPECT_EQ(scene.SecondsToNextTimedChange(), std::nullopt) << "nothing waits for time";

    auto& waiter = scene.CreateGameObject("Waiter").AddComponent<Waiter>();
    waiter.StartCoroutine(waiter.Wait(2.0));
    scene.Step(0.5);
    ASSERT_TRUE(scene.SecondsToNextTimedChange());
    // The 2 s wait has used up 0.5 s, which leaves 1.5 s.
    EXPECT_NEAR(*scene.SecondsToNextTimedChange(), 1.5, 1e-9);

    auto& group = scene.CreateGameObject("Overlay").AddComponent<CanvasGroup>();
    auto fade = TweenRunner::Fade(group, 0, 0.5f);
    fade->SetDelay(1.0f);
    // The waiter still has 1.25 s to go, but the tween needs the next frame, and the sooner of the
    // two is reported.
    scene.Step(0.25);
    EXPECT_EQ(scene.SecondsToNextTimedChange(), 0.0) << "a tween, even in its delay, changes every frame";

    // Another 2 s finishes both: the waiter has had 2.75 s of its 2, and the tween 2.25 s of its 1
    // s delay and 0.5 s fade.
    scene.Step(2.0);
    EXPECT_EQ(scene.SecondsToNextTimedChange(), std::nullopt) << "the wait and the tween are over";
}
