#pragma once

#include "engine/scene/Component.h"

namespace Ostrel::Utils {

// Counts scaled game time; pausing keeps the scale in use so Continue can restore it.
class TimeTracker : public engine::Component {
public:
    static constexpr float timeScaleAtPause = 0.0f;

    void Awake() override {}
    void Update() override;
    virtual void ResetTime();

    float TotalElapsedTime() const { return totalElapsedTime; }
    float deltaTime() const;
    float smoothDeltaTime() const;
    void Pause();
    void Continue();

protected:
    bool isPaused = false;
    float timeScale = 1;
    float storedTimeScale = 0;
    float totalElapsedTime = 0;
};

} // namespace Ostrel::Utils
