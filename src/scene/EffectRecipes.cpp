/*
 * Turns content nodes into engine settings for particle effects and procedural video clips. Both
 * readers fall back on a default for an optional field left out and report bad values through the
 * node's Fail, so the message points at the content. The particle reader fills plain settings; the
 * clip reader chooses a pixel function by style and hands it to a shared clip. Neither keeps state
 * between calls.
 */
#include "scene/EffectRecipes.h"

#include "engine/math/Color.h"
#include "scene/ContentNode.h"

#include <cmath>

namespace zoo {

using engine::Color;

engine::ParticleEmitterSettings ReadParticleSettings(const ContentNode& node) {
    engine::ParticleEmitterSettings s;
    // Each fallback is the value s already holds, so a field left out keeps the engine's default
    // and no default is repeated here.
    s.Duration = node.Float("duration", s.Duration);
    s.Looping = node.Bool("looping", s.Looping);
    s.RatePerSecond = node.Float("ratePerSecond", s.RatePerSecond);
    s.Burst = node.Int("burst", s.Burst);
    s.LifetimeMin = node.Float("lifetimeMin", s.LifetimeMin);
    s.LifetimeMax = node.Float("lifetimeMax", s.LifetimeMax);
    s.SpeedMin = node.Float("speedMin", s.SpeedMin);
    s.SpeedMax = node.Float("speedMax", s.SpeedMax);
    s.SpreadDegrees = node.Float("spreadDegrees", s.SpreadDegrees);
    s.ShapeRadius = node.Float("shapeRadius", s.ShapeRadius);
    s.Gravity = node.Float("gravity", s.Gravity);
    s.StartSize = node.Float("startSize", s.StartSize);
    s.EndSize = node.Float("endSize", s.EndSize);
    if (const auto color = node.Optional("startColor")) {
        s.StartColor = color->Color();
    }
    if (const auto color = node.Optional("endColor")) {
        s.EndColor = color->Color();
    }
    s.MaxParticles = node.Int("maxParticles", s.MaxParticles);
    s.PlayOnEnable = node.Bool("playOnEnable", s.PlayOnEnable);
    s.DeactivateWhenDone = node.Bool("deactivateWhenDone", s.DeactivateWhenDone);
    // Asked only once every field is in, so the settings are judged as a whole, defaults included.
    // An empty string means no problem.
    if (const std::string problem = s.Problem(); !problem.empty()) {
        node.Fail(problem);
    }
    return s;
}

std::shared_ptr<const engine::VideoClip> ReadVideoClip(const ContentNode& node, const std::string& name) {
    const std::string style = node["style"].String();
    const auto colors = node["colors"];
    const Color a = colors.At(0).Color();
    const Color b = colors.At(1).Color();
    engine::VideoClip::PixelFunction pixel;
    if (style == "waves") {
        // The colours are captured by value because the clip calls the function after this one has
        // returned. The sine is mapped to 0..1, then dampened with v: a full wave weighs 1 at v =
        // 0 and 0.6 at v = 1.
        pixel = [a, b](float t, float u, float v) {
            const float wave = 0.5f + 0.5f * std::sin(u * 12.0f + t * 3.0f + std::sin(v * 6.0f + t));
            return Color::Lerp(a, b, wave * (1 - v * 0.4f));
        };
    } else if (style == "bubbles") {
        // The frame is cut into 5 by 3 cells, with x and y measured from a cell's centre. The
        // disc's radius is the root of 0.07, about 0.26 of a cell.
        pixel = [a, b](float t, float u, float v) {
            const float x = std::fmod(u * 5.0f, 1.0f) - 0.5f;
            const float y = std::fmod(v * 3.0f + t * 0.5f, 1.0f) - 0.5f;
            return (x * x + y * y) < 0.07f ? b : a;
        };
    } else if (style == "stripes") {
        pixel = [a, b](float t, float u, float v) {
            return std::fmod(u * 6.0f + v * 2.0f - t * 1.5f + 10.0f, 1.0f) < 0.5f ? a : b;
        };
    } else if (style == "swirl") {
        pixel = [a, b](float t, float u, float v) {
            const float swirl = 0.5f + 0.5f * std::sin(10.0f * (u - 0.5f) * (v - 0.5f) + t * 2.5f);
            return Color::Lerp(a, b, swirl);
        };
    } else {
        node["style"].Fail("unknown clip style \"" + style + "\" (waves, bubbles, stripes or swirl)");
    }
    const int width = node.Int("width", 96);
    const int height = node.Int("height", 54);
    // A clip's frames are drawn as it plays: bounded so that its length and frame count stay counts.
    const float framesPerSecond = node.Between("framesPerSecond", 15.0f, 0.0f, 121.0f);
    const float seconds = node.Between("seconds", 4.0f, 0.0f, 3601.0f);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        node.Fail("a clip is 1 to 1024 pixels wide and high");
    }
    return std::make_shared<engine::VideoClip>(name, width, height, framesPerSecond, seconds,
                                               std::move(pixel));
}

} // namespace zoo
