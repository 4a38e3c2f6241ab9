/*
 * Runs a countdown on scaled frame time. Starting calls Started, resets the tracker and sends a
 * first tick; each unpaused frame then ticks or, past the timeout, ends the countdown.
 */
#include "utils/Alarm.h"

#include "engine/base/Time.h"
#include "engine/scene/Scene.h"

#include <stdexcept>

namespace Ostrel::Utils {

void Alarm::Awake() {
    isPaused = true;
}

void Alarm::Update() {
    if (isPaused) {
        return;
    }
    totalElapsedTime += engine::Time::DeltaTime() * timeScale;
    // Strictly greater: a frame landing exactly on the timeout still ticks, with 0 left.
    if (totalElapsedTime > Timeout) {
        if (Elapsed) {
            Elapsed();
        }
        Pause();
    } else {
        SendTick();
    }
}

void Alarm::ResetTime() {
    TimeTracker::ResetTime();
    SendTick();
}

void Alarm::SendTick() {
    if (Tick) {
        // With a Timeout of 10 and 4 seconds elapsed this sends 6 and 0.6.
        Tick(Timeout - totalElapsedTime, 1 - totalElapsedTime / Timeout);
    }
}

void Alarm::StartTimer() {
    if (Started) {
        Started();
    }
    ResetTime();
}

void Alarm::StartTimer(float timeout) {
    // Stored first, because the tick sent while starting already reads it.
    Timeout = timeout;
    StartTimer();
}

Alarm& Alarm::CreateAlarm(float timeout, std::function<void()> elapsed, std::function<void()> started,
                          std::function<void(float, float)> tick, const std::string& name) {
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) {
        throw std::logic_error("an alarm needs a running scene");
    }
    Alarm& alarm = scene->CreateGameObject(name).AddComponent<Alarm>();
    alarm.Timeout = timeout;
    alarm.Elapsed = std::move(elapsed);
    alarm.Started = std::move(started);
    alarm.Tick = std::move(tick);
    return alarm;
}

} // namespace Ostrel::Utils
