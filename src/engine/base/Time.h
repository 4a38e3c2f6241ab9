#pragma once

#include <cstdint>

namespace engine {

// Frame timing of the running scene, as its frame loop sets it. During FixedUpdate,
// DeltaTime reads the fixed step.
class Time {
public:
    static constexpr float DefaultFixedDeltaTime = 0.02f;

    static float DeltaTime() { return deltaTime; }
    static float SmoothDeltaTime() { return smoothDeltaTime; }
    static float FixedDeltaTime() { return fixedDeltaTime; }
    static float UnscaledDeltaTime() { return frameDeltaTime; }
    // Game time in seconds since the scene's first frame.
    static double TimeSinceStart() { return time; }
    static std::int64_t FrameCount() { return frameCount; }

private:
    friend class Scene;
    static inline float deltaTime = 0;
    static inline float frameDeltaTime = 0;
    static inline float smoothDeltaTime = 0;
    static inline float fixedDeltaTime = DefaultFixedDeltaTime;
    static inline double time = 0;
    static inline std::int64_t frameCount = 0;
};

} // namespace engine
