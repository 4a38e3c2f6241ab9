/*
 * Builds animation clips through chained calls and evaluates their tracks at a given time. The
 * typed track builders funnel into AddTrack, which checks the keys against the clip length fixed
 * by the constructor, while Event keeps its own list sorted. That checking is what lets Sample
 * search the keys without validating them again. A rejected track or event throws before it is
 * stored, leaving the clip as it was.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {
// The names are indexed by the enum value, so they must stay in the order of AnimatedProperty.
std::string Describe(const AnimationTrack& track) {
    static constexpr const char* names[] = {"position", "euler angles", "scale", "float", "active"};
    std::string what = names[static_cast<int>(track.Property)];
    if (track.Property == AnimatedProperty::Float) {
        what += " \"" + track.PropertyName + "\"";
    }
    return what + " track of \"" + (track.Path.empty() ? std::string("(self)") : track.Path) + "\"";
}
} // namespace

AnimationClip::AnimationClip(std::string name, float length, bool looping)
    : name(std::move(name)), length(length), looping(looping) {
    // The parameter of the same name has been moved from, so the member is the one to test.
    if (this->name.empty()) {
        throw std::invalid_argument("animation clip needs a name");
    }
    // The negated comparison also rejects NaN, which a plain length < 0 would let through.
    if (!(length >= 0) || !std::isfinite(length)) {
        throw std::invalid_argument("animation clip \"" + this->name +
                                    "\": length must be >= 0 seconds, got " + std::to_string(length));
    }
}

AnimationClip& AnimationClip::Position(std::string path, std::vector<AnimationKey> keys) {
    return AddTrack({std::move(path), AnimatedProperty::LocalPosition, {}, std::move(keys)});
}

AnimationClip& AnimationClip::EulerAngles(std::string path, std::vector<AnimationKey> keys) {
    return AddTrack({std::move(path), AnimatedProperty::LocalEulerAngles, {}, std::move(keys)});
}

AnimationClip& AnimationClip::Scale(std::string path, std::vector<AnimationKey> keys) {
    return AddTrack({std::move(path), AnimatedProperty::LocalScale, {}, std::move(keys)});
}

AnimationClip& AnimationClip::Float(std::string path, std::string property, std::vector<AnimationKey> keys) {
    return AddTrack({std::move(path), AnimatedProperty::Float, std::move(property), std::move(keys)});
}

AnimationClip& AnimationClip::Active(std::string path, std::vector<AnimationKey> keys) {
    return AddTrack({std::move(path), AnimatedProperty::Active, {}, std::move(keys)});
}

AnimationClip& AnimationClip::Event(float time, std::string function, int argument) {
    if (function.empty()) {
        throw std::invalid_argument("animation clip \"" + name + "\": event without a function name");
    }
    if (!(time >= 0 && time <= length)) {
        throw std::invalid_argument("animation clip \"" + name + "\": event \"" + function + "\" at " +
                                    std::to_string(time) + " s lies outside the clip (0 to " +
                                    std::to_string(length) + " s)");
    }
    AnimationEvent event{time, std::move(function), argument};
    // upper_bound places a new event after those with an equal time, so events at the same moment
    // keep the order in which they were added.
    const auto at = std::upper_bound(events.begin(), events.end(), time,
                                     [](float t, const AnimationEvent& e) { return t < e.Time; });
    events.insert(at, std::move(event));
    return *this;
}

AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
    // Built before the track is moved into the list, since Describe reads its path and property
    // name.
    const std::string what = "animation clip \"" + name + "\": " + Describe(track);
    if (track.Property == AnimatedProperty::Float && track.PropertyName.empty()) {
        throw std::invalid_argument(what + " has no property name");
    }
    if (track.Keys.empty()) {
        throw std::invalid_argument(what + " has no keys");
    }
    for (std::size_t i = 0; i < track.Keys.size(); ++i) {
        const float t = track.Keys[i].Time;
        if (!(t >= 0 && t <= length)) {
            throw std::invalid_argument(what + ": key at " + std::to_string(t) +
                                        " s lies outside the clip (0 to " + std::to_string(length) + " s)");
        }
        // Equal times are allowed and make a jump. With keys at 0, 0.5, 0.5 and 1, Sample at 0.5
        // starts from the second of the pair.
        if (i > 0 && t < track.Keys[i - 1].Time) {
            throw std::invalid_argument(what + ": keys are not in time order");
        }
    }
    tracks.push_back(std::move(track));
    return *this;
}

// Needs at least one key, in time order, as AddTrack ensures; a track built by hand must meet the
// same rules.
Vector3 AnimationClip::Sample(const AnimationTrack& track, float time) {
    const auto& keys = track.Keys;
    if (time <= keys.front().Time) {
        return keys.front().Value;
    }
    if (time >= keys.back().Time) {
        return keys.back().Value;
    }
    // First key after `time`; the one before it starts the segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const AnimationKey& k) { return t < k.Time; });
    // The two early returns leave time strictly between the first and last key, so next is neither
    // begin nor end and both neighbours exist.
    const auto& b = *next;
    const auto& a = *(next - 1);
    // The flag holds the earlier key's value until the next key is reached.
    if (track.Property == AnimatedProperty::Active) {
        return a.Value;
    }
    const float span = b.Time - a.Time;
    // With keys at 0 and 0.5 and a time of 0.25, u is 0.5, so values 1 and 2 blend to 1.5.
    const float u = span > 0 ? (time - a.Time) / span : 1.0f;
    return Vector3::Lerp(a.Value, b.Value, u);
}

} // namespace engine
