#pragma once

#include "utils/TimeTracker.h"

#include <functional>
#include <string>

namespace Ostrel::Utils {

// Counts down to a timeout: ticks with (seconds left, fraction left) each frame, then calls Elapsed
// once and pauses. Created paused; StartTimer starts it.
class Alarm : public TimeTracker {
public:
    std::function<void()> Elapsed;
    std::function<void()> Started;
    std::function<void(float, float)> Tick;
    float Timeout = 0;

    void Awake() override;
    void Update() override;
    void ResetTime() override;

    void SendTick();
    void StartTimer();
    void StartTimer(float timeout);

    // A new scene object of that name in the active scene, carrying a paused alarm.
    static Alarm& CreateAlarm(float timeout, std::function<void()> elapsed, std::function<void()> started,
                              std::function<void(float, float)> tick, const std::string& name);
};

} // namespace Ostrel::Utils
