#pragma once

#include "engine/anim/AnimationClip.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Bool, Integer, Float, Trigger };

// "bool", "integer", "float" or "trigger", for messages.
const char* AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
    std::string Name;
    int Id = 0; // Animator::StringToHash(Name)
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    // Value an animator starts with: 0 / 1 for bools, the number for integers and floats.
    double DefaultValue = 0;
};

enum class AnimatorConditionMode {
    IsTrue,     // bool
    IsFalse,    // bool
    Equals,     // integer
    NotEqual,   // integer
    Greater,    // integer or float
    Less,       // integer or float
    TriggerSet, // trigger; the transition that fires consumes it
};

struct AnimatorCondition {
    std::string Parameter;
    AnimatorConditionMode Mode = AnimatorConditionMode::IsTrue;
    double Threshold = 0;

    static AnimatorCondition IfTrue(std::string parameter) {
        return {std::move(parameter), AnimatorConditionMode::IsTrue, 0};
    }
    static AnimatorCondition IfFalse(std::string parameter) {
        return {std::move(parameter), AnimatorConditionMode::IsFalse, 0};
    }
    static AnimatorCondition IfEquals(std::string parameter, int value) {
        return {std::move(parameter), AnimatorConditionMode::Equals, static_cast<double>(value)};
    }
    static AnimatorCondition IfNotEqual(std::string parameter, int value) {
        return {std::move(parameter), AnimatorConditionMode::NotEqual, static_cast<double>(value)};
    }
    static AnimatorCondition IfGreater(std::string parameter, double value) {
        return {std::move(parameter), AnimatorConditionMode::Greater, value};
    }
    static AnimatorCondition IfLess(std::string parameter, double value) {
        return {std::move(parameter), AnimatorConditionMode::Less, value};
    }
    static AnimatorCondition IfTrigger(std::string parameter) {
        return {std::move(parameter), AnimatorConditionMode::TriggerSet, 0};
    }
};

struct AnimatorState {
    std::string Name;
    // Index into Clips(), or -1 for a state that drives nothing (it still counts time, as a 0 s clip).
    int Clip = -1;
    // Playback rate; 0 holds the first frame.
    float Speed = 1;
};

struct AnimatorTransition {
    static constexpr int AnyState = -1;

    int From = AnyState; // index into States(), or AnyState
    int To = 0;
    // All must hold. Parameter names are checked against the controller when the transition is added.
    std::vector<AnimatorCondition> Conditions;
    // The source state's normalised time (1 = one play of its clip) that must be reached first;
    // nullopt fires as soon as the conditions hold.
    std::optional<float> ExitTime;
    // Only for AnyState transitions: whether one may restart the state the animator is already in.
    bool CanTransitionToSelf = false;
    // Parameter indices of the conditions, resolved when added.
    std::vector<std::size_t> ParameterIndices;
};

// An animation state machine as content: parameters, clips, states and transitions. Plain data, built
// by code and shared by any number of Animators. Declare parameters, clips and states before the
// transitions that name them; every builder call throws std::invalid_argument naming the controller
// and the offending name. The first state added is the default one unless SetDefaultState says otherwise.
//
// Each frame an animator takes at most one transition: AnyState transitions first, then those of the
// current state, each list in the order added; the first whose conditions (and exit time) hold wins.
class AnimatorController {
public:
    // A transition that waits for one full play of the source state's clip.
    static constexpr float WhenFinished = 1.0f;

    explicit AnimatorController(std::string name);

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddInteger(std::string name, int defaultValue = 0);
    AnimatorController& AddFloat(std::string name, float defaultValue = 0);
    AnimatorController& AddTrigger(std::string name);
    AnimatorController& AddClip(AnimationClip clip);
    // clipName "" makes a state without a clip.
    AnimatorController& AddState(std::string name, std::string_view clipName = {}, float speed = 1);
    AnimatorController& SetDefaultState(std::string_view name);
    AnimatorController& AddTransition(std::string_view from, std::string_view to,
                                      std::vector<AnimatorCondition> conditions,
                                      std::optional<float> exitTime = std::nullopt);
    AnimatorController& AddAnyStateTransition(std::string_view to, std::vector<AnimatorCondition> conditions,
                                              bool canTransitionToSelf = false);

    const std::string& Name() const { return name; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters; }
    const std::vector<AnimationClip>& Clips() const { return clips; }
    std::size_t ClipCount() const { return clips.size(); }
    const std::vector<AnimatorState>& States() const { return states; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions; }
    int DefaultState() const { return defaultState; }

    // Index of a parameter by hash id / name; nullopt when absent.
    std::optional<std::size_t> FindParameter(int id) const;
    std::optional<std::size_t> FindParameter(std::string_view name) const;
    std::optional<std::size_t> FindState(std::string_view name) const;
    std::optional<std::size_t> FindClip(std::string_view name) const;

private:
    [[noreturn]] void Fail(const std::string& what) const;
    void AddParameter(std::string name, AnimatorParameterType type, double defaultValue);
    std::size_t RequireState(std::string_view name, const char* role) const;
    AnimatorTransition MakeTransition(int from, int to, std::vector<AnimatorCondition> conditions) const;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = -1;
};

} // namespace engine
