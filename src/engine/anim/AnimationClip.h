#pragma once

#include "engine/math/Vector3.h"

#include <string>
#include <vector>

namespace engine {

// What one track of a clip drives on its target object.
enum class AnimatedProperty {
    LocalPosition,
    LocalEulerAngles, // degrees, interpolated per component (so a key can spin past 360)
    LocalScale,
    Float,  // a named float offered to the target's IAnimatable components (e.g. "alpha")
    Active, // the target object's active flag; steps, never interpolates
};

// One key of a track. Vector properties use all of Value; Float uses Value.x; Active is on when
// Value.x >= 0.5.
struct AnimationKey {
    float Time = 0;
    Vector3 Value;
};

// Keys of one property of one object. Between keys values interpolate linearly; before the first key
// the first value holds, after the last the last.
struct AnimationTrack {
    // Path from the animator's object: "" for the object itself, else child names separated by '/'.
    std::string Path;
    AnimatedProperty Property = AnimatedProperty::LocalPosition;
    // The float property's name, for AnimatedProperty::Float.
    std::string PropertyName;
    // Sorted by time.
    std::vector<AnimationKey> Keys;
};

// A function called at a time of the clip on the IAnimatable components of the animator's object.
struct AnimationEvent {
    float Time = 0;
    std::string Function;
    int Argument = 0;
};

// A named timeline of tracks and events, plain data built by code (the scene builds clips from content):
//   AnimationClip("Open", 0.5f).Position("Lid", {{0, {0, 1, 0}}, {0.5f, {0, 2, 0}}}).Event(0.5f,
//   "PlayParticle1")
// Builder calls throw std::invalid_argument naming the clip and what is wrong.
class AnimationClip {
public:
    // Throws for an empty name or a negative or non-finite length.
    AnimationClip(std::string name, float length, bool looping = false);

    AnimationClip& Position(std::string path, std::vector<AnimationKey> keys);
    AnimationClip& EulerAngles(std::string path, std::vector<AnimationKey> keys);
    AnimationClip& Scale(std::string path, std::vector<AnimationKey> keys);
    AnimationClip& Float(std::string path, std::string property, std::vector<AnimationKey> keys);
    AnimationClip& Active(std::string path, std::vector<AnimationKey> keys);
    // Throws for an empty function name or a time outside [0, Length].
    AnimationClip& Event(float time, std::string function, int argument = 0);
    // Any track; throws for no keys, keys out of time order, a key outside [0, Length], or a Float
    // track without a property name.
    AnimationClip& AddTrack(AnimationTrack track);

    const std::string& Name() const { return name; }
    float Length() const { return length; }
    bool IsLooping() const { return looping; }
    const std::vector<AnimationTrack>& Tracks() const { return tracks; }
    // Sorted by time.
    const std::vector<AnimationEvent>& Events() const { return events; }

    // The value of a track at a time of the clip (time already wrapped or clamped into the clip).
    static Vector3 Sample(const AnimationTrack& track, float time);

private:
    std::string name;
    float length;
    bool looping;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

} // namespace engine
