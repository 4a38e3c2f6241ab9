#pragma once

#include "engine/anim/ParticleEffect.h"
#include "engine/scene/Component.h"
#include "engine/scene/IAnimatable.h"
#include "engine/scene/Object.h"

#include <string_view>

namespace zoo {

// Lets animation clips start and stop up to four particle effects at chosen frames. No game code calls
// it: the clips name the operations (animation events "PlayParticle1" ... "StopParticle4").
class AnimationEventTriggerGeneral : public engine::Component, public engine::IAnimatable {
public:
    // Each optional; an unassigned slot makes its two operations do nothing.
    engine::Ref<engine::ParticleEffect> _particle1;
    engine::Ref<engine::ParticleEffect> _particle2;
    engine::Ref<engine::ParticleEffect> _particle3;
    engine::Ref<engine::ParticleEffect> _particle4;

    void PlayParticle1() { Play(_particle1); }
    void PlayParticle2() { Play(_particle2); }
    void PlayParticle3() { Play(_particle3); }
    void PlayParticle4() { Play(_particle4); }
    void StopParticle1() { Stop(_particle1); }
    void StopParticle2() { Stop(_particle2); }
    void StopParticle3() { Stop(_particle3); }
    void StopParticle4() { Stop(_particle4); }

    bool ReceiveAnimationEvent(std::string_view function, int argument) override;

private:
    static void Play(const engine::Ref<engine::ParticleEffect>& particle);
    static void Stop(const engine::Ref<engine::ParticleEffect>& particle);
};

} // namespace zoo
