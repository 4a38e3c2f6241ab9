/*
 * Adds the engine's frame time, multiplied by the scale, to a running total; a pause swaps the
 * scale for 0, so both delta methods read 0 as well.
 */
#include "utils/TimeTracker.h"

#include "engine/base/Time.h"

namespace Ostrel::Utils {

void TimeTracker::Update() {
    if (!isPaused) {
        totalElapsedTime += engine::Time::DeltaTime() * timeScale;
    }
}

void TimeTracker::ResetTime() {
    timeScale = 1;
    isPaused = false;
    totalElapsedTime = 0;
}

float TimeTracker::deltaTime() const {
    return engine::Time::DeltaTime() * timeScale;
}

float TimeTracker::smoothDeltaTime() const {
    return engine::Time::SmoothDeltaTime() * timeScale;
}

void TimeTracker::Pause() {
    // A second Pause would otherwise store the paused scale of 0, and Continue would bring back
    // that 0.
    if (!isPaused) {
        isPaused = true;
        storedTimeScale = timeScale;
        timeScale = timeScaleAtPause;
    }
}

void TimeTracker::Continue() {
    if (isPaused) {
        isPaused = false;
        timeScale = storedTimeScale;
    }
}

} // namespace Ostrel::Utils
