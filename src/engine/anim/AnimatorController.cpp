/*
 * Builds an animation state machine through chained calls and rejects bad content the moment it is
 * added. Each call looks names up by a linear search, runs its checks and only then changes a
 * vector, so a call that throws leaves the controller as it was. States store clip indices, and
 * transitions store state and parameter indices. Entries are only appended here, which keeps those
 * indices valid as the controller grows.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/Animator.h"

#include <stdexcept>
#include <utility>

namespace engine {

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Integer:
        return "integer";
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a bad
    // integer.
    return "?";
}

namespace {
// MakeTransition uses this to refuse a condition whose test does not suit its parameter's type.
// Integers accept four modes, floats only Greater and Less; bools and triggers accept only their
// own.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
    case AnimatorConditionMode::IsTrue:
    case AnimatorConditionMode::IsFalse:
        return type == AnimatorParameterType::Bool;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
        return type == AnimatorParameterType::Integer;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
        return type == AnimatorParameterType::Integer || type == AnimatorParameterType::Float;
    case AnimatorConditionMode::TriggerSet:
        return type == AnimatorParameterType::Trigger;
    }
    return false;
}
} // namespace

AnimatorController::AnimatorController(std::string name) : name(std::move(name)) {
    // The constructor parameter hides the member and has already been moved from, so the check has
    // to go through this->.
    if (this->name.empty()) {
        throw std::invalid_argument("animator controller needs a name");
    }
}

// Ends every failed check by throwing and never returns, which is why callers may dereference an
// optional right after a failed lookup has been sent here.
void AnimatorController::Fail(const std::string& what) const {
    throw std::invalid_argument("animator controller \"" + name + "\": " + what);
}

// Shared by the four typed Add calls, which differ only in the type and in how the default becomes
// a double.
void AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type,
                                      double defaultValue) {
    if (parameterName.empty()) {
        Fail("parameter without a name");
    }
    const int id = Animator::StringToHash(parameterName);
    for (const AnimatorParameter& existing : parameters) {
        // Equal names also have equal hashes, so the name is compared first; otherwise a plain
        // duplicate would be reported as a hash clash.
        if (existing.Name == parameterName) {
            Fail("parameter \"" + parameterName + "\" declared twice");
        }
        // Two different names can share a 32-bit hash. FindParameter(int) returns the first match,
        // so the second parameter could never be reached by id.
        if (existing.Id == id) {
            Fail("parameters \"" + existing.Name + "\" and \"" + parameterName + "\" have the same hash");
        }
    }
    parameters.push_back({std::move(parameterName), id, type, defaultValue});
}

AnimatorController& AnimatorController::AddBool(std::string parameterName, bool defaultValue) {
    AddParameter(std::move(parameterName), AnimatorParameterType::Bool, defaultValue ? 1 : 0);
    return *this;
}

AnimatorController& AnimatorController::AddInteger(std::string parameterName, int defaultValue) {
    AddParameter(std::move(parameterName), AnimatorParameterType::Integer, defaultValue);
    return *this;
}

AnimatorController& AnimatorController::AddFloat(std::string parameterName, float defaultValue) {
    AddParameter(std::move(parameterName), AnimatorParameterType::Float, defaultValue);
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string parameterName) {
    AddParameter(std::move(parameterName), AnimatorParameterType::Trigger, 0);
    return *this;
}

// The duplicate test covers clip names only and runs before the clip is moved into the vector.
// Adding a clip may reallocate that vector, so references taken from Clips() earlier do not
// survive this call, while indices do.
AnimatorController& AnimatorController::AddClip(AnimationClip clip) {
    if (FindClip(clip.Name())) {
        Fail("clip \"" + clip.Name() + "\" added twice");
    }
    clips.push_back(std::move(clip));
    return *this;
}

AnimatorController& AnimatorController::AddState(std::string stateName, std::string_view clipName,
                                                 float speed) {
    if (stateName.empty()) {
        Fail("state without a name");
    }
    if (FindState(stateName)) {
        Fail("state \"" + stateName + "\" added twice");
    }
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with negative numbers. Zero passes.
    if (!(speed >= 0)) {
        Fail("state \"" + stateName + "\" has a negative speed");
    }
    // Stays -1 when no clip name is given; a name that is given must already belong to an added
    // clip.
    int clip = -1;
    if (!clipName.empty()) {
        const auto found = FindClip(clipName);
        if (!found) {
            Fail("state \"" + stateName + "\" plays unknown clip \"" + std::string(clipName) + "\"");
        }
        clip = static_cast<int>(*found);
    }
    states.push_back({std::move(stateName), clip, speed});
    // True only for the first state. Add "Idle" and "Run" and the default is 0;
    // SetDefaultState("Run") makes it 1, and adding "Jump" afterwards leaves it at 1.
    if (defaultState < 0) {
        defaultState = 0;
    }
    return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string_view stateName) {
    defaultState = static_cast<int>(RequireState(stateName, "default"));
    return *this;
}

// Turns a state name into its index or throws. The role only colours the message, as in: source
// state "Run" does not exist.
std::size_t AnimatorController::RequireState(std::string_view stateName, const char* role) const {
    const auto found = FindState(stateName);
    if (!found) {
        Fail(std::string(role) + " state \"" + std::string(stateName) + "\" does not exist");
    }
    return *found;
}

// Checks the conditions and resolves their parameter names to indices, for both kinds of
// transition. The caller must pass state indices that exist, or AnyState as the source; both
// callers get theirs from RequireState. Exit time and the self-transition flag are left at their
// defaults for the caller to fill in.
AnimatorTransition AnimatorController::MakeTransition(int from, int to,
                                                      std::vector<AnimatorCondition> conditions) const {
    // AnyState is -1, so it must be told apart before the source is used as an index into states.
    const std::string route =
        (from == AnimatorTransition::AnyState ? std::string("any state")
                                              : states[static_cast<std::size_t>(from)].Name) +
        " -> " + states[static_cast<std::size_t>(to)].Name;
    AnimatorTransition transition;
    transition.From = from;
    transition.To = to;
    for (const AnimatorCondition& condition : conditions) {
        const auto index = FindParameter(std::string_view(condition.Parameter));
        if (!index) {
            Fail("transition " + route + " uses unknown parameter \"" + condition.Parameter + "\"");
        }
        const AnimatorParameter& parameter = parameters[*index];
        if (!ModeFits(condition.Mode, parameter.Type)) {
            Fail("transition " + route + " tests " + AnimatorParameterTypeName(parameter.Type) +
                 " parameter \"" + parameter.Name + "\" in a way that only suits another type");
        }
        // One index is pushed per condition, in the same order, so ParameterIndices[i] belongs to
        // Conditions[i]. Two conditions on one parameter give two equal entries.
        transition.ParameterIndices.push_back(*index);
    }
    // Moved only after the loop, which still reads the conditions.
    transition.Conditions = std::move(conditions);
    return transition;
}

AnimatorController& AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                                      std::vector<AnimatorCondition> conditions,
                                                      std::optional<float> exitTime) {
    // Both ends must already exist. They may be the same state, which gives a transition from a
    // state to itself.
    const auto source = static_cast<int>(RequireState(from, "source"));
    const auto target = static_cast<int>(RequireState(to, "target"));
    // An absent exit time skips this check; a present one must be 0 or more, and NaN is refused
    // too.
    if (exitTime && !(*exitTime >= 0)) {
        Fail("transition " + std::string(from) + " -> " + std::string(to) + " has a negative exit time");
    }
    if (conditions.empty() && !exitTime) {
        Fail("transition " + std::string(from) + " -> " + std::string(to) +
             " has neither conditions nor an exit time, so it would fire at once every time");
    }
    AnimatorTransition transition = MakeTransition(source, target, std::move(conditions));
    transition.ExitTime = exitTime;
    transitions.push_back(std::move(transition));
    return *this;
}

// Takes no exit time, so ExitTime stays empty and the conditions alone decide. That is why at
// least one condition is required.
AnimatorController& AnimatorController::AddAnyStateTransition(std::string_view to,
                                                              std::vector<AnimatorCondition> conditions,
                                                              bool canTransitionToSelf) {
    const auto target = static_cast<int>(RequireState(to, "target"));
    if (conditions.empty()) {
        Fail("transition any state -> " + std::string(to) + " has no conditions");
    }
    AnimatorTransition transition =
        MakeTransition(AnimatorTransition::AnyState, target, std::move(conditions));
    transition.CanTransitionToSelf = canTransitionToSelf;
    transitions.push_back(std::move(transition));
    return *this;
}

// Ids are unique within a controller because AddParameter refuses clashes, so the first match is
// the only one.
std::optional<std::size_t> AnimatorController::FindParameter(int id) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].Id == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].Name == parameterName) {
            return i;
        }
    }
    return std::nullopt;
}

// Names must match exactly, including case. AddState relies on this lookup to keep state names
// unique.
std::optional<std::size_t> AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].Name == stateName) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> AnimatorController::FindClip(std::string_view clipName) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].Name() == clipName) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace engine
