/*
 * Turns a named animation event into a play or stop of one listed effect. Both operations fetch
 * the effect through At, which checks the position before anything is played or stopped.
 */
#include "views/AnimationEventTriggerFeedbacks.h"

#include <stdexcept>
#include <string>

namespace zoo {

void AnimationEventTriggerFeedbacks::PlayFeedback(int number) {
    At(number).Play();
}

void AnimationEventTriggerFeedbacks::StopFeedback(int number) {
    At(number).Stop();
}

bool AnimationEventTriggerFeedbacks::ReceiveAnimationEvent(std::string_view function, int argument) {
    if (function == "PlayFeedback") {
        PlayFeedback(argument);
        return true;
    }
    if (function == "StopFeedback") {
        StopFeedback(argument);
        return true;
    }
    return false;
}

// The valid positions run from 0 to size minus 1: with three entries 2 passes and 3 throws, and an
// empty list rejects every number.
engine::FeedbackEffect& AnimationEventTriggerFeedbacks::At(int number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= feedbacks.size()) {
        throw std::out_of_range("AnimationEventTriggerFeedbacks: feedback " + std::to_string(number) +
                                " is outside the list of " + std::to_string(feedbacks.size()));
    }
    // An entry whose effect is missing from the scene is a scene error too; Ref reports it.
    return *feedbacks[static_cast<std::size_t>(number)];
}

} // namespace zoo
