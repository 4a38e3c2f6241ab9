#pragma once

#include "engine/anim/FeedbackEffect.h"
#include "engine/scene/Component.h"
#include "engine/scene/IAnimatable.h"
#include "engine/scene/Object.h"

#include <string_view>
#include <vector>

namespace zoo {

// Lets animation clips play and stop the feedback effects of a list by position (animation events
// "PlayFeedback" and "StopFeedback" with the position as argument). No game code calls it.
class AnimationEventTriggerFeedbacks : public engine::Component, public engine::IAnimatable {
public:
    // Set in the scene; indexed from 0.
    std::vector<engine::Ref<engine::FeedbackEffect>> feedbacks;

    // A number outside the list is a caller error: std::out_of_range, and nothing is played or stopped.
    void PlayFeedback(int number);
    void StopFeedback(int number);

    bool ReceiveAnimationEvent(std::string_view function, int argument) override;

private:
    engine::FeedbackEffect& At(int number) const;
};

} // namespace zoo
