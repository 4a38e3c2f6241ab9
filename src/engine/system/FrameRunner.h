#pragma once

#include <chrono>
#include <functional>

namespace engine {

class Scene;
class SettableClock;

// Steps a scene: by a given frame time (tests, scripted play) or by the real time that passed
// (the windowed game). In fixed mode a settable clock can be moved along with game time.
class FrameRunner {
public:
    static constexpr double DefaultFrameSeconds = 1.0 / 60.0;
    // Real-time frames longer than this (a stall, a breakpoint) count as this long.
    static constexpr double MaxRealFrameSeconds = 0.25;

    explicit FrameRunner(Scene& scene, double frameSeconds = DefaultFrameSeconds);

    // The UTC clock to move forward with every fixed frame, or nullptr.
    void AdvanceClockWithFrames(SettableClock* clock) { advancedClock = clock; }

    void RunFrame();
    void RunFrames(int count);
    // Runs whole frames until `seconds` of game time have passed (at least one frame when > 0).
    void RunFor(double seconds);
    // One frame timed by the steady clock since the previous real-time frame.
    double RunRealTimeFrame();

    double FrameSeconds() const { return frameSeconds; }
    // Runs after every frame stepped here: what watches each moment of a run (the layout report).
    std::function<void()> AfterFrame;
    Scene& GetScene() const { return scene; }

private:
    Scene& scene;
    double frameSeconds;
    double owedSeconds = 0;
    SettableClock* advancedClock = nullptr;
    std::chrono::steady_clock::time_point lastRealFrame{};
};

} // namespace engine
