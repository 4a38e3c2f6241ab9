/*
 * Plays an AnimatorController's states on a game object: time moves the current state forward,
 * parameters select transitions, and the resulting pose is written to the target objects.
 * LateUpdate feeds the frame time to Advance, which fires the events passed, takes at most one
 * transition and then samples the clip of whichever state is current. SetController must come
 * first, because it sizes the parameter values and track bindings that the rest index into.
 * Misused parameters, unhandled events and missing targets are logged once and otherwise ignored,
 * so playback goes on.
 */
#include "engine/anim/Animator.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/IAnimatable.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {
// Bounds the work of FireEvents when a long step covers a very short looping clip many times.
constexpr int MaxLoopsPerAdvance = 64;

} // namespace

// 32-bit FNV-1a. The name overloads below hash with it, so an id kept from here finds the same
// parameter. Ids may be negative: the empty name gives -2128831035.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast stops characters above 127 from being sign-extended where char is signed, which
        // would change the hash between platforms.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Drops everything tied to the previous controller, including the once-only warnings. Null is
// allowed and leaves the animator idle.
void Animator::SetController(std::shared_ptr<const AnimatorController> value) {
    controller = std::move(value);
    values.clear();
    bindings.clear();
    warnedIds.clear();
    warnedEvents.clear();
    state = -1;
    stateTime = 0;
    justEntered = false;
    if (!controller) {
        return;
    }
    for (const AnimatorParameter& parameter : controller->Parameters()) {
        // values runs parallel to the controller's parameters, so an index from IndexFor or a
        // transition's ParameterIndices fits both.
        values.push_back(parameter.DefaultValue);
    }
    for (const AnimationClip& clip : controller->Clips()) {
        // One binding per track, addressed as bindings[clip][track].
        bindings.emplace_back(clip.Tracks().size());
    }
    // A negative default state leaves state at -1, and Advance then does nothing.
    if (controller->DefaultState() >= 0) {
        Enter(controller->DefaultState());
    }
}

std::size_t Animator::ClipCount() const {
    return controller ? controller->ClipCount() : 0;
}

// An id warns once per controller, whatever the reason, so calls repeated in each frame do not
// flood the log.
void Animator::Warn(int id, const std::string& text) const {
    if (std::find(warnedIds.begin(), warnedIds.end(), id) != warnedIds.end()) {
        return;
    }
    warnedIds.push_back(id);
    Log::Warning("animator on \"" + GetGameObject().Name() + "\": " + text);
}

// Turns an id into an index into values, or Missing after a warning when there is no controller,
// no such parameter or a different type. Callers must test for Missing before indexing. The name
// serves only the message; the id overloads pass an empty one.
std::size_t Animator::IndexFor(int id, std::string_view nameForLog, AnimatorParameterType type) const {
    const std::string label = nameForLog.empty() ? "parameter id " + std::to_string(id)
                                                 : "parameter \"" + std::string(nameForLog) + "\"";
    if (!controller) {
        Warn(id, "no controller, so " + label + " does not exist");
        return Missing;
    }
    const auto index = controller->FindParameter(id);
    if (!index) {
        Warn(id, "controller \"" + controller->Name() + "\" has no " + label);
        return Missing;
    }
    const AnimatorParameterType actual = controller->Parameters()[*index].Type;
    if (actual != type) {
        Warn(id, label + " of controller \"" + controller->Name() + "\" is of type " +
                     AnimatorParameterTypeName(actual) + ", not " + AnimatorParameterTypeName(type));
        return Missing;
    }
    return *index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Bool); i != Missing) {
        // Booleans and triggers are stored as 1 or 0 beside the numbers, so ConditionsHold can
        // compare all parameter types alike.
        values[i] = value ? 1 : 0;
    }
}
void Animator::SetBool(int id, bool value) {
    if (const auto i = IndexFor(id, {}, AnimatorParameterType::Bool); i != Missing) {
        values[i] = value ? 1 : 0;
    }
}
void Animator::SetInteger(std::string_view name, int value) {
    if (const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Integer); i != Missing) {
        values[i] = value;
    }
}
void Animator::SetInteger(int id, int value) {
    if (const auto i = IndexFor(id, {}, AnimatorParameterType::Integer); i != Missing) {
        values[i] = value;
    }
}
void Animator::SetFloat(std::string_view name, float value) {
    if (const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Float); i != Missing) {
        values[i] = value;
    }
}
void Animator::SetFloat(int id, float value) {
    if (const auto i = IndexFor(id, {}, AnimatorParameterType::Float); i != Missing) {
        values[i] = value;
    }
}
// The trigger stays set until a transition that tests it with TriggerSet is taken, ResetTrigger
// clears it or the controller is replaced.
void Animator::SetTrigger(std::string_view name) {
    if (const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Trigger); i != Missing) {
        values[i] = 1;
    }
}
void Animator::SetTrigger(int id) {
    if (const auto i = IndexFor(id, {}, AnimatorParameterType::Trigger); i != Missing) {
        values[i] = 1;
    }
}
void Animator::ResetTrigger(std::string_view name) {
    if (const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Trigger); i != Missing) {
        values[i] = 0;
    }
}
void Animator::ResetTrigger(int id) {
    if (const auto i = IndexFor(id, {}, AnimatorParameterType::Trigger); i != Missing) {
        values[i] = 0;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Bool);
    // The Missing test must come first, as it guards the index; a failed lookup reads as false.
    return i != Missing && values[i] != 0;
}
bool Animator::GetBool(int id) const {
    const auto i = IndexFor(id, {}, AnimatorParameterType::Bool);
    return i != Missing && values[i] != 0;
}
int Animator::GetInteger(std::string_view name) const {
    const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Integer);
    return i != Missing ? static_cast<int>(values[i]) : 0;
}
int Animator::GetInteger(int id) const {
    const auto i = IndexFor(id, {}, AnimatorParameterType::Integer);
    return i != Missing ? static_cast<int>(values[i]) : 0;
}
float Animator::GetFloat(std::string_view name) const {
    const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Float);
    return i != Missing ? static_cast<float>(values[i]) : 0.0f;
}
float Animator::GetFloat(int id) const {
    const auto i = IndexFor(id, {}, AnimatorParameterType::Float);
    return i != Missing ? static_cast<float>(values[i]) : 0.0f;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const auto i = IndexFor(StringToHash(name), name, AnimatorParameterType::Trigger);
    return i != Missing && values[i] != 0;
}
bool Animator::IsTriggerSet(int id) const {
    const auto i = IndexFor(id, {}, AnimatorParameterType::Trigger);
    return i != Missing && values[i] != 0;
}

std::string Animator::CurrentStateName() const {
    if (!controller || state < 0) {
        return {};
    }
    return controller->States()[static_cast<std::size_t>(state)].Name;
}

// Counts whole loops rather than wrapping: 1.25 s into a 0.5 s clip gives 2.5. A state without a
// clip, or with one of zero length, counts as finished at 1.
float Animator::CurrentStateNormalizedTime() const {
    if (!controller || state < 0) {
        return 0;
    }
    const int clip = controller->States()[static_cast<std::size_t>(state)].Clip;
    const float length = clip >= 0 ? controller->Clips()[static_cast<std::size_t>(clip)].Length() : 0.0f;
    return length > 0 ? stateTime / length : 1.0f;
}

// Gives 0 while the current state still has an exit time ahead or a non-looping clip left to play,
// and nothing otherwise. Parameter changes are not foreseen.
std::optional<double> Animator::SecondsToNextChange() const {
    if (!controller || state < 0) {
        return std::nullopt;
    }
    // At speed 0 the state's time stands still, so waiting brings neither an exit time nor the
    // clip's end closer.
    if (controller->States()[static_cast<std::size_t>(state)].Speed == 0) {
        return std::nullopt;
    }
    const float played = CurrentStateNormalizedTime();
    for (const AnimatorTransition& t : controller->Transitions()) {
        if (t.From == state && t.ExitTime && played < *t.ExitTime) {
            return 0.0;
        }
    }
    const int clip = controller->States()[static_cast<std::size_t>(state)].Clip;
    const bool looping = clip >= 0 && controller->Clips()[static_cast<std::size_t>(clip)].IsLooping();
    // A state without a clip reports 1 as its normalized time, so it does not count as playing.
    return !looping && played < 1.0f ? std::optional<double>(0.0) : std::nullopt;
}

void Animator::LateUpdate() {
    Advance(Time::DeltaTime());
}

// Fires no events itself. justEntered leaves those at time 0 to the next Advance, unless Advance
// made the change and fires them at once.
void Animator::Enter(int next) {
    state = next;
    stateTime = 0;
    justEntered = true;
}

// Conditions are joined by "and", so an empty list holds. ParameterIndices[i] must belong to
// Conditions[i].
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (std::size_t i = 0; i < transition.Conditions.size(); ++i) {
        const AnimatorCondition& condition = transition.Conditions[i];
        const double value = values[transition.ParameterIndices[i]];
        bool holds = false;
        switch (condition.Mode) {
        case AnimatorConditionMode::IsTrue:
        case AnimatorConditionMode::TriggerSet:
            holds = value != 0;
            break;
        case AnimatorConditionMode::IsFalse:
            holds = value == 0;
            break;
        case AnimatorConditionMode::Equals:
            holds = value == condition.Threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            holds = value != condition.Threshold;
            break;
        case AnimatorConditionMode::Greater:
            holds = value > condition.Threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = value < condition.Threshold;
            break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

void Animator::Advance(float seconds) {
    if (!controller || state < 0) {
        return;
    }
    // The regular call below leaves out the start of its interval, so events at time 0 need this
    // separate call that includes it.
    if (justEntered) {
        FireEvents(0, 0, true);
        justEntered = false;
    }
    const float previous = stateTime;
    // A negative step counts as zero; the state's speed scales the rest.
    stateTime += std::max(0.0f, seconds) * controller->States()[static_cast<std::size_t>(state)].Speed;
    // Runs before the transitions are examined, so events passed in this step still fire when the
    // state is left in the same step.
    FireEvents(previous, stateTime, false);

    const AnimatorTransition* chosen = nullptr;
    // Transitions from any state are tried before those of the current state. Within each group
    // the first match in controller order wins.
    for (const bool anyState : {true, false}) {
        for (const AnimatorTransition& t : controller->Transitions()) {
            const bool fromHere = anyState ? t.From == AnimatorTransition::AnyState : t.From == state;
            // Without the self check, an any-state transition whose conditions stay true would
            // restart its own target on every step.
            if (!fromHere || (anyState && t.To == state && !t.CanTransitionToSelf)) {
                continue;
            }
            // The time is not wrapped, so a looping state that has passed an exit time of 0.9
            // still satisfies it at 1.2.
            if (t.ExitTime && CurrentStateNormalizedTime() < *t.ExitTime) {
                continue;
            }
            if (ConditionsHold(t)) {
                chosen = &t;
                break;
            }
        }
        if (chosen) {
            break;
        }
    }
    if (chosen) {
        // Only the triggers tested by the chosen transition are used up; others stay set for later
        // steps.
        for (std::size_t i = 0; i < chosen->Conditions.size(); ++i) {
            if (chosen->Conditions[i].Mode == AnimatorConditionMode::TriggerSet) {
                values[chosen->ParameterIndices[i]] = 0;
            }
        }
        Enter(chosen->To);
        // The new state starts at time 0 and the rest of the step is not carried over. Its events
        // at 0 fire now, so the flag is cleared to stop them firing twice.
        FireEvents(0, 0, true);
        justEntered = false;
    }
    // Sampling comes last, so a state entered in this step shows its pose right away.
    Sample();
}

// Fires the current clip's events in the interval from < t <= to, with from itself added on
// request. Leaving out the start keeps an event on the border of two steps from firing twice.
// Example: a 0.5 s loop with an event at 0.1, played from 0.4 to 1.2, covers cycles 0 to 2 with
// the event at 0.1, 0.6 and 1.1; the last two fire.
void Animator::FireEvents(float from, float to, bool includeFrom) {
    const int clipIndex = controller->States()[static_cast<std::size_t>(state)].Clip;
    if (clipIndex < 0) {
        return;
    }
    const AnimationClip& clip = controller->Clips()[static_cast<std::size_t>(clipIndex)];
    if (clip.Events().empty()) {
        return;
    }
    const float length = clip.Length();
    const bool loops = clip.IsLooping() && length > 0;
    // A looping clip passes its events once per cycle the interval covers.
    const int firstCycle = loops ? static_cast<int>(std::floor(from / length)) : 0;
    // Visits at most MaxLoopsPerAdvance cycles beyond the first; events in later cycles are
    // dropped. A clip that does not loop has cycle 0 only.
    const int lastCycle =
        loops ? std::min(static_cast<int>(std::floor(to / length)), firstCycle + MaxLoopsPerAdvance) : 0;
    for (int cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        for (const AnimationEvent& event : clip.Events()) {
            const float at = static_cast<float>(cycle) * length + event.Time;
            if ((at > from || (includeFrom && at == from)) && at <= to) {
                SendEvent(event);
            }
        }
    }
}

void Animator::SendEvent(const AnimationEvent& event) {
    bool handled = false;
    for (IAnimatable* receiver : GetGameObject().GetComponents<IAnimatable>()) {
        // The call stands left of the "or", so each receiver gets the event even after another has
        // handled it.
        handled = receiver->ReceiveAnimationEvent(event.Function, event.Argument) || handled;
    }
    if (!handled &&
        std::find(warnedEvents.begin(), warnedEvents.end(), event.Function) == warnedEvents.end()) {
        warnedEvents.push_back(event.Function);
        Log::Warning("animator on \"" + GetGameObject().Name() + "\": no component takes animation event \"" +
                     event.Function + "\"");
    }
}

// Finds the object a track drives and remembers it. When the remembered target yields null, the
// path is looked up again, so a child added later is still picked up. Returns null if there is
// none, with one warning per track.
GameObject* Animator::Resolve(std::size_t clip, std::size_t track) {
    Binding& binding = bindings[clip][track];
    if (GameObject* cached = binding.target.Get()) {
        return cached;
    }
    const AnimationTrack& data = controller->Clips()[clip].Tracks()[track];
    GameObject* found = nullptr;
    if (data.Path.empty()) {
        found = &GetGameObject();
    } else if (Transform* child = GetTransform().Find(data.Path)) {
        found = &child->GetGameObject();
    }
    if (!found) {
        if (!binding.warned) {
            binding.warned = true;
            Log::Warning("animator on \"" + GetGameObject().Name() + "\": clip \"" +
                         controller->Clips()[clip].Name() + "\" animates missing child \"" + data.Path +
                         "\"");
        }
        return nullptr;
    }
    binding.target = found;
    return found;
}

// Needs a controller and a valid state, which Advance checks beforehand.
void Animator::Sample() {
    const int clipIndex = controller->States()[static_cast<std::size_t>(state)].Clip;
    if (clipIndex < 0) {
        return;
    }
    const auto clip = static_cast<std::size_t>(clipIndex);
    const AnimationClip& data = controller->Clips()[clip];
    const float length = data.Length();
    float time = 0;
    if (length > 0) {
        // At 1.2 s a 0.5 s clip is read at 0.2 when looping and held at 0.5 otherwise. A clip of
        // zero length is read at 0.
        time = data.IsLooping() ? std::fmod(stateTime, length) : std::min(stateTime, length);
    }
    for (std::size_t i = 0; i < data.Tracks().size(); ++i) {
        GameObject* target = Resolve(clip, i);
        if (!target) {
            continue;
        }
        const AnimationTrack& track = data.Tracks()[i];
        const Vector3 value = AnimationClip::Sample(track, time);
        Transform& transform = target->GetTransform();
        switch (track.Property) {
        case AnimatedProperty::LocalPosition:
            transform.SetLocalPosition(value);
            break;
        case AnimatedProperty::LocalEulerAngles:
            transform.SetLocalEulerAngles(value);
            break;
        case AnimatedProperty::LocalScale:
            transform.SetLocalScale(value);
            break;
        case AnimatedProperty::Float: {
            bool handled = false;
            for (IAnimatable* receiver : target->GetComponents<IAnimatable>()) {
                // Unlike events, a float goes to the first component that accepts it, and the
                // search stops there.
                if (receiver->SetAnimatedFloat(track.PropertyName, value.x)) {
                    handled = true;
                    break;
                }
            }
            Binding& binding = bindings[clip][i];
            // Shares its flag with the missing-child warning in Resolve, so a track logs only one
            // of the two.
            if (!handled && !binding.warned) {
                binding.warned = true;
                Log::Warning("animator on \"" + GetGameObject().Name() + "\": no component of \"" +
                             target->Name() + "\" has the float property \"" + track.PropertyName + "\"");
            }
            break;
        }
        case AnimatedProperty::Active:
            target->SetActive(value.x >= 0.5f);
            break;
        }
    }
}

} // namespace engine
