#pragma once

#include "engine/anim/ParticleEffect.h"
#include "engine/anim/VideoClip.h"

#include <memory>
#include <string>

namespace zoo {

class ContentNode;

// Particle settings as content writes them: every field optional, named as in
// engine::ParticleEmitterSettings with a lower-case first letter ("ratePerSecond", "startColor").
engine::ParticleEmitterSettings ReadParticleSettings(const ContentNode& node);

// A procedural video clip: {"style": "waves" | "bubbles" | "stripes" | "swirl", "colors": [a, b],
// and optionally "width", "height", "framesPerSecond", "seconds"}.
std::shared_ptr<const engine::VideoClip> ReadVideoClip(const ContentNode& node, const std::string& name);

} // namespace zoo
