/*
 * Maps the name of an animation event to a member function and calls it. Names must match exactly,
 * and the result tells the caller whether one did.
 */
#include "views/AnimationEventTriggerGeneral.h"

#include <array>
#include <utility>

namespace zoo {

bool AnimationEventTriggerGeneral::ReceiveAnimationEvent(std::string_view function, int /*argument*/) {
    using Operation = void (AnimationEventTriggerGeneral::*)();
    // The count is part of the type, so a new operation needs it raised along with its row; a
    // count above the number of rows would leave an empty name paired with a null member pointer.
    static constexpr std::array<std::pair<std::string_view, Operation>, 8> operations{{
        {"PlayParticle1", &AnimationEventTriggerGeneral::PlayParticle1},
        {"PlayParticle2", &AnimationEventTriggerGeneral::PlayParticle2},
        {"PlayParticle3", &AnimationEventTriggerGeneral::PlayParticle3},
        {"PlayParticle4", &AnimationEventTriggerGeneral::PlayParticle4},
        {"StopParticle1", &AnimationEventTriggerGeneral::StopParticle1},
        {"StopParticle2", &AnimationEventTriggerGeneral::StopParticle2},
        {"StopParticle3", &AnimationEventTriggerGeneral::StopParticle3},
        {"StopParticle4", &AnimationEventTriggerGeneral::StopParticle4},
    }};
    for (const auto& [name, operation] : operations) {
        if (name == function) {
            (this->*operation)();
            // True means the name was recognised, even if the effect is unassigned and nothing
            // played.
            return true;
        }
    }
    return false;
}

void AnimationEventTriggerGeneral::Play(const engine::Ref<engine::ParticleEffect>& particle) {
    if (particle) {
        particle->Play();
    }
}

void AnimationEventTriggerGeneral::Stop(const engine::Ref<engine::ParticleEffect>& particle) {
    if (particle) {
        particle->Stop();
    }
}

} // namespace zoo
