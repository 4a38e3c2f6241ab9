#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Plays an AnimatorController on its object: holds the parameter values, runs the state machine and
// writes the current state's clip into the object and its named children.
//
// It advances once per frame in LateUpdate, ahead of other LateUpdates (so overlays that follow
// animated objects see this frame's pose): the current state's time moves on by the frame time, at
// most one transition is taken (its trigger parameters are consumed), events of the clip that were
// passed are sent, and the clip is sampled. Parameters set during a frame are seen in that frame's
// advance. Disabling the object keeps parameters and the current state.
//
// Setting or reading a parameter the controller does not have, or one of another type, logs one warning
// per animator and parameter and does nothing (getters return false / 0): scene content must not be
// able to end a game operation halfway.
class Animator : public Component {
public:
    // A stable 32-bit FNV-1a hash of a parameter name, the same on every platform and run.
    static int StringToHash(std::string_view name);

    // Resets parameters to the controller's defaults and enters its default state (sampled on the next
    // advance). nullptr leaves the animator without a state machine.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller.get(); }
    // Number of clips of the controller; 0 without one.
    std::size_t ClipCount() const;

    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);

    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    bool IsTriggerSet(std::string_view name) const;
    bool IsTriggerSet(int id) const;

    // The current state's name; "" without a controller.
    std::string CurrentStateName() const;
    bool IsInState(std::string_view name) const { return !name.empty() && CurrentStateName() == name; }
    // Seconds spent in the current state, scaled by its speed.
    float CurrentStateTime() const { return stateTime; }
    // Plays of the current clip so far (1 = once through); a state without a clip reads 1 at once.
    float CurrentStateNormalizedTime() const;

    void LateUpdate() override;
    int ExecutionOrder() const override { return -200; }
    // Every frame while a clip that plays once has not reached its end (or a timed transition waits);
    // a looping clip is the scene's ambient motion and waits for nothing.
    std::optional<double> SecondsToNextChange() const override;

private:
    static constexpr std::size_t Missing = static_cast<std::size_t>(-1);

    struct Binding {
        Ref<GameObject> target;
        bool warned = false;
    };

    std::size_t IndexFor(int id, std::string_view nameForLog, AnimatorParameterType type) const;
    void Warn(int id, const std::string& text) const;
    void Advance(float seconds);
    void Enter(int next);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void FireEvents(float from, float to, bool includeFrom);
    void Sample();
    GameObject* Resolve(std::size_t clip, std::size_t track);
    void SendEvent(const AnimationEvent& event);

    std::shared_ptr<const AnimatorController> controller;
    std::vector<double> values;
    // By clip, then track: the object each track drives, looked up on first use.
    std::vector<std::vector<Binding>> bindings;
    int state = -1;
    float stateTime = 0;
    bool justEntered = false;
    // Parameter ids and event functions already warned about, so a bad name logs once, not per frame.
    mutable std::vector<int> warnedIds;
    std::vector<std::string> warnedEvents;
};

} // namespace engine
