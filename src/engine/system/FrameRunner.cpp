/*
 * Steps the scene by a fixed frame time or by measured steady-clock time, then calls AfterFrame if
 * it is set. Only fixed frames move the settable clock, and they do so before the step, so it
 * already shows the new time while the scene runs.
 */
#include "engine/system/FrameRunner.h"

#include "engine/base/SettableClock.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

FrameRunner::FrameRunner(Scene& scene, double frameSeconds) : scene(scene), frameSeconds(frameSeconds) {}

void FrameRunner::RunFrame() {
    if (advancedClock) {
        advancedClock->Advance(TimeSpan::FromSeconds(frameSeconds));
    }
    scene.Step(frameSeconds);
    if (AfterFrame) {
        AfterFrame();
    }
}

void FrameRunner::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        RunFrame();
    }
}

void FrameRunner::RunFor(double seconds) {
    // Carry the remainder so that many short waits add up to the same game time as one long one.
    owedSeconds += seconds;
    // Rounds to the nearest frame. Three waits of 1.2 frames each run 1, 1 and 2 frames, leaving
    // -0.4 of a frame owed.
    while (owedSeconds > frameSeconds * 0.5) {
        RunFrame();
        owedSeconds -= frameSeconds;
    }
}

double FrameRunner::RunRealTimeFrame() {
    const auto now = std::chrono::steady_clock::now();
    double elapsed = frameSeconds;
    if (lastRealFrame.time_since_epoch().count() != 0) {
        elapsed = std::chrono::duration<double>(now - lastRealFrame).count();
    }
    lastRealFrame = now;
    elapsed = std::clamp(elapsed, 0.0, MaxRealFrameSeconds);
    scene.Step(elapsed);
    if (AfterFrame) {
        AfterFrame();
    }
    return elapsed;
}

} // namespace engine
