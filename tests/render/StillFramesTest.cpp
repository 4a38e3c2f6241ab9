// Whether the real scene's pictures are still when nothing happens, which lets the window rest, and
// move when something does.

#include "engine/scene/Scene.h"
#include "engine/system/FramePacer.h"
#include "engine/system/FrameRunner.h"
#include "render/FrameRenderer.h"
#include "session/GameSession.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using zoo::test::TestScene;

constexpr int Width = 1280;
constexpr int Height = 720;

class StillFrames : public ::testing::Test {
protected:
    void SetUp() override {
        driver.WriteSave([](zoo::GameData& game) { game.TutorialStep = 8; });
        driver.Session().Start();
        driver.Session().Runner().RunFor(3);
    }

    engine::Scene& Scene() { return driver.Session().Scene().Scene(); }
    render::FramePlan Picture() {
        render::FramePlan plan;
        frames.Build(Scene(), Width, Height, plan);
        return plan;
    }
    using Clock = engine::FramePacer::Clock;
    struct Played {
        int frames = 0;
        int drawn = 0;
    };
    // Plays on for `seconds` the way the window loop does, on a made-up clock: the pacer says when the
    // next frame comes and whether it is drawn.
    Played PlayPaced(double seconds) {
        Played played;
        const Clock::time_point end =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (; now < end; ++played.frames) {
            const auto timedChange = Scene().SecondsToNextTimedChange();
            if (pacer.WantsPicture(timedChange, now)) {
                render::FramePlan plan = Picture();
                if (pacer.ShouldDraw(render::PictureShift(shown, plan), timedChange, now)) {
                    ++played.drawn;
                    shown = std::move(plan);
                    pacer.Presented(now);
                }
            }
            const Clock::time_point next = pacer.NextFrameAt(now, now, timedChange);
            driver.Session().Runner().RunFor(std::chrono::duration<double>(next - now).count());
            now = next;
        }
        return played;
    }

    TestScene driver{zoo::test::ForScripts()};
    render::ApproximateTextMeasurer measurer;
    render::FrameRenderer frames{measurer};
    engine::FramePacer pacer{false, 1.0 / 60};
    Clock::time_point now{};
    render::FramePlan shown;
};

TEST_F(StillFrames, TheIslandViewLeftAloneRestsWithOnlyItsAmbientLoopsMoving) {
    PlayPaced(2.5);
    const Played calm = PlayPaced(3);
    // Stepped ten times a second; the breathing box and the drifting clouds shown twice a second.
    EXPECT_LE(calm.frames, 31);
    EXPECT_LE(calm.drawn, 7);
}

TEST_F(StillFrames, ABoxOpenedOnACalmIslandIsPlayedInFull) {
    PlayPaced(3);
    const auto box = driver.Session().Locate("box");
    ASSERT_TRUE(box.point) << box.problem;
    pacer.Wake();
    driver.Session().Press(*box.point);
    driver.Session().Runner().RunFrame();
    driver.Session().Release(*box.point);
    const Played played = PlayPaced(0.5);
    EXPECT_GE(played.frames, 29);
    EXPECT_GE(played.drawn, 25) << "the lid and the animal move every frame";
}

} // namespace
