/*
 * Checks the particle, feedback and video components by giving them known amounts of time and
 * reading back what they show. A test builds a scene, adds the component to an object, configures
 * it and starts it. Time then comes from the component's own Simulate or Advance, or from
 * scene.Step where the object's start and its switching on and off matter too. Expected values are
 * worked out from the settings, so changing a setting or a default means working them out again.
 */
#include "engine/anim/FeedbackEffect.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/anim/VideoPlayer.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Lifetime and speed keep their defaults, and the tests depend on them: the halfway values seen
// after 0.5 s need a burst particle to live for one second. Zero spread keeps the launch straight,
// so x can be compared with the starting x.
ParticleEmitterSettings Burst() {
    ParticleEmitterSettings s;
    s.Duration = 0.5f;
    s.Looping = false;
    s.RatePerSecond = 10;
    s.Burst = 5;
    s.SpreadDegrees = 0;
    s.StartSize = 0.1f;
    s.EndSize = 0.3f;
    s.StartColor = Color::White();
    s.EndColor = Color::Clear();
    s.PlayOnEnable = false;
    return s;
}

} // namespace

TEST(ParticleEffect, PlayEmitsThenTheEffectEndsWhenItsLastParticleDies) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("sparkle");
    object.GetTransform().SetPosition({1, 2, 3});
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    effect.SetSettings(Burst());
    EXPECT_FALSE(effect.IsPlaying());

    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    ASSERT_EQ(effect.Particles().size(), 5u);
    EXPECT_EQ(effect.Particles()[0].Position, (Vector3{1, 2, 3}));

    // The object moves after the burst but before time passes, so a particle that followed its
    // object would show up near x = 50 instead of 1.
    object.GetTransform().SetPosition({50, 0, 0}); // particles live in world space
    effect.Simulate(0.5f);
    EXPECT_EQ(effect.Particles().size(), 10u); // the burst plus 0.5 s at 10 a second
    // Emission and playing are separate states: the 0.5 s duration is used up, yet the effect
    // counts as playing while particles are alive.
    EXPECT_FALSE(effect.IsEmitting());
    EXPECT_TRUE(effect.IsPlaying());
    const Particle& first = effect.Particles()[0];
    EXPECT_NEAR(first.Position.x, 1, 1e-5f);
    EXPECT_GT(first.Position.y, 2); // launched upwards
    // Half of a one-second life gives 0.1 + 0.5 * (0.3 - 0.1) = 0.2 for the size, and alpha falls
    // from 1 to 0.5 in the same way.
    EXPECT_NEAR(first.Size, 0.2f, 1e-5f);
    EXPECT_NEAR(first.Tint.a, 0.5f, 1e-5f);

    // The clock is now at 1.1 s. The five burst particles were born at 0 and are past one second,
    // while the five emitted at 10 a second are younger.
    effect.Simulate(0.6f); // the burst has died, the rest live on
    EXPECT_EQ(effect.Particles().size(), 5u);
    EXPECT_TRUE(effect.IsPlaying());
    // At 1.6 s even a particle born at the very end of emission, 0.5 s, is past its one-second
    // life.
    effect.Simulate(0.5f);
    EXPECT_TRUE(effect.Particles().empty());
    EXPECT_FALSE(effect.IsPlaying());
}

TEST(ParticleEffect, StopLetsParticlesFinishClearRemovesThemAndDisablingDoesBoth) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("flies");
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    ParticleEmitterSettings looping = Burst();
    looping.Looping = true;
    looping.PlayOnEnable = true;
    // PlayOnEnable must be set before the first step, because no Play call follows: the step
    // itself has to start the effect.
    effect.SetSettings(looping);

    scene.Step(0.25); // Start plays it
    EXPECT_TRUE(effect.IsPlaying());
    scene.Step(2.0);
    EXPECT_TRUE(effect.IsPlaying()) << "a looping effect plays until stopped";

    effect.Stop();
    // An explicit Stop makes IsPlaying false at once although particles remain, unlike an effect
    // that runs out by itself and plays until its last particle dies.
    EXPECT_FALSE(effect.IsPlaying());
    const std::size_t alive = effect.Particles().size();
    ASSERT_GT(alive, 0u);
    // Had emission gone on, 0.1 s at 10 a second would have added a particle, so the unchanged
    // count shows it ended.
    effect.Simulate(0.1f);
    EXPECT_EQ(effect.Particles().size(), alive) << "stopping ends emission only";
    effect.Clear();
    EXPECT_TRUE(effect.Particles().empty());

    // Starting again first gives the switch-off something to stop and to clear.
    effect.Play();
    object.SetActive(false);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_TRUE(effect.Particles().empty());
    object.SetActive(true);
    EXPECT_TRUE(effect.IsPlaying()) << "plays again whenever it is switched on";
}

TEST(ParticleEffect, FinishedEffectCanSwitchItsObjectOff) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("heal");
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    ParticleEmitterSettings once = Burst();
    once.DeactivateWhenDone = true;
    effect.SetSettings(once);
    effect.Play();
    effect.Simulate(0.5f);
    // The object has to stay on here: emission is over, but switching it off now would cut short
    // the particles still in flight.
    EXPECT_TRUE(object.ActiveSelf());
    // This brings the total to 2 s, beyond the 1.5 s at which the last possible particle dies.
    effect.Simulate(1.5f);
    EXPECT_FALSE(object.ActiveSelf());
}

// Each case spoils one field of otherwise default settings. The exception text must hold both the
// field and the quoted object name, so that a bad effect can be found in a large scene.
TEST(ParticleEffect, BadSettingsNameTheField) {
    Scene scene;
    ParticleEffect& effect = scene.CreateGameObject("bad").AddComponent<ParticleEffect>();
    struct Case {
        const char* field;
        std::function<void(ParticleEmitterSettings&)> spoil;
    };
    const std::vector<Case> cases = {
        {"LifetimeMax", [](ParticleEmitterSettings& s) { s.LifetimeMax = s.LifetimeMin / 2; }},
        {"SpeedMin", [](ParticleEmitterSettings& s) { s.SpeedMin = -1; }},
        {"SpreadDegrees", [](ParticleEmitterSettings& s) { s.SpreadDegrees = 200; }},
        {"MaxParticles", [](ParticleEmitterSettings& s) { s.MaxParticles = 0; }},
        {"Duration", [](ParticleEmitterSettings& s) { s.Duration = 0; }},
    };
    for (const Case& c : cases) {
        ParticleEmitterSettings settings;
        c.spoil(settings);
        try {
            effect.SetSettings(settings);
            // Reached only when SetSettings accepts the spoiled value; without it a missing check
            // would pass unnoticed.
            ADD_FAILURE() << c.field;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"bad\""), std::string::npos) << e.what();
        }
    }
}

TEST(FeedbackEffect, MotionsMoveFromRestAndEndBackAtRest) {
    struct Case {
        FeedbackMotion motion;
        float frequency;
        float after;
        std::function<void(const Transform&)> check;
    };
    // Bob peaks a quarter of the way through its cycle: 1 + 0.5 * sin(90 degrees) = 1.5. Pulse
    // peaks at half its cycle, where amplitude 1 adds one rest scale to the 2 and gives 4. Spin at
    // 0.25 turns a second covers 90 degrees in one second.
    const std::vector<Case> cases = {
        {FeedbackMotion::Bob, 1, 0.25f,
         [](const Transform& t) {
             EXPECT_NEAR(t.LocalPosition().y, 1.5f, 1e-4f) << "bob: a quarter turn is the top";
         }},
        {FeedbackMotion::Pulse, 1, 0.5f,
         [](const Transform& t) {
             EXPECT_NEAR(t.LocalScale().x, 4.0f, 1e-4f) << "pulse: twice the rest scale";
         }},
        {FeedbackMotion::Spin, 0.25f, 1.0f,
         [](const Transform& t) {
             EXPECT_NEAR(Quaternion::Angle(t.LocalRotation(), Quaternion::Euler(0, 90, 0)), 0, 0.05f)
                 << "spin";
         }},
    };
    for (const Case& c : cases) {
        Scene scene;
        GameObject& mark = scene.CreateGameObject("mark");
        Transform& t = mark.GetTransform();
        // The rest pose is neither zero nor unit scale, so a motion that overwrote the pose
        // instead of building on it would be caught.
        t.SetLocalPosition({0, 1, 0});
        t.SetLocalScale({2, 2, 2});
        FeedbackEffect& effect = mark.AddComponent<FeedbackEffect>();
        effect.SetMotion(c.motion);
        effect.SetAxis(Vector3::Up());
        effect.SetAmplitude(c.motion == FeedbackMotion::Bob ? 0.5f : 1.0f);
        effect.SetFrequency(c.frequency);
        effect.SetDuration(1.5f);
        effect.SetLooping(false);

        effect.Play();
        EXPECT_TRUE(effect.IsPlaying());
        effect.Advance(c.after);
        c.check(t);

        // Two more seconds pass the 1.5 s duration in all three cases, and the non-looping effect
        // must then restore the whole pose, not just the part its motion changed.
        effect.Advance(2.0f);
        EXPECT_FALSE(effect.IsPlaying());
        EXPECT_EQ(t.LocalPosition(), (Vector3{0, 1, 0}));
        EXPECT_EQ(t.LocalScale(), (Vector3{2, 2, 2}));
        EXPECT_EQ(t.LocalRotation(), Quaternion::Identity());
    }
}

// Motion and frequency are left at their defaults, so the expected 1.5 also pins those down: a bob
// of one cycle a second.
TEST(FeedbackEffect, StopHoldsResetReturnsToRestAndHidingResets) {
    Scene scene;
    GameObject& mark = scene.CreateGameObject("exclamation");
    mark.GetTransform().SetLocalPosition({0, 1, 0});
    FeedbackEffect& effect = mark.AddComponent<FeedbackEffect>();
    effect.SetAmplitude(0.5f);
    effect.SetLooping(true);

    effect.Play();
    scene.Step(0.25);
    scene.Step(4.0); // looping: 4.25 s in, at the top again
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_NEAR(mark.GetTransform().LocalPosition().y, 1.5f, 1e-3f);

    effect.Stop();
    scene.Step(0.25);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_NEAR(mark.GetTransform().LocalPosition().y, 1.5f, 1e-3f) << "stopped where it was";

    effect.Reset();
    EXPECT_EQ(mark.GetTransform().LocalPosition(), (Vector3{0, 1, 0}));

    effect.Play();
    // A quarter cycle lifts the mark off its rest height, so the check after hiding sees a real
    // return to y = 1.
    scene.Step(0.25);
    mark.SetActive(false);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_EQ(mark.GetTransform().LocalPosition(), (Vector3{0, 1, 0}));
    EXPECT_THROW(effect.SetDuration(-1), std::invalid_argument);
}

TEST(VideoPlayer, DrawsClipFramesIntoItsTextureAndBumpsTheVersion) {
    Scene scene;
    GameObject& screen = scene.CreateGameObject("screen");
    VideoPlayer& player = screen.AddComponent<VideoPlayer>();
    player.SetPlayOnEnable(false);
    player.SetLooping(false);
    // Red follows u, green follows v, blue follows time.
    player.SetClip(std::make_shared<VideoClip>("gradient", 4, 2, 10.0f, 1.0f,
                                               [](float t, float u, float v) { return Color(u, v, t, 1); }));
    RenderTexture& texture = *player.TargetTexture();
    EXPECT_EQ(texture.Width(), 4);
    EXPECT_EQ(texture.Version(), 0u);

    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(texture.Version(), 1u);
    // Pixels are packed as alpha, red, green, blue from the top byte down: 0.125 * 255 rounds to
    // 32 (0x20) and 0.25 * 255 to 64 (0x40).
    EXPECT_EQ(texture.Pixels()[0], 0xFF204000u); // u 0.125, v 0.25 at time 0
    EXPECT_EQ(texture.Pixels()[7], 0xFFDFBF00u); // bottom-right: u 0.875, v 0.75

    player.Advance(0.05); // still frame 0: nothing redrawn
    EXPECT_EQ(texture.Version(), 1u);
    // The two advances add up to 0.1 s, the length of one frame, so frame 1 is drawn and the
    // version rises once.
    player.Advance(0.05);
    EXPECT_EQ(player.Frame(), 1);
    EXPECT_EQ(texture.Version(), 2u);
    EXPECT_EQ(texture.Pixels()[0] & 0xFFu, 0x1Au); // blue 0.1

    int ends = 0;
    player.OnLoopPointReached.Add([&] { ++ends; });
    // This overshoots the end of a clip that doesn't loop: the end is reported once and the last
    // frame, 9, stays.
    player.Advance(2.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 9);

    player.SetLooping(true);
    player.Stop();
    player.Play();
    // Played from the start, 1.05 s passes the end once and lands 0.05 s into the next round,
    // which is frame 0 again.
    player.Advance(1.05);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 0);

    RenderTexture wall("wall", 8, 8);
    // A new target gets the current picture at once, without waiting for the next frame change.
    // Pixel 63 is the last of 8 by 8, so its opaque alpha shows that the small clip fills the
    // larger texture.
    player.SetTargetTexture(&wall);
    EXPECT_EQ(wall.Version(), 1u);
    EXPECT_EQ(wall.Pixels()[63] >> 24, 0xFFu);
}

TEST(VideoPlayer, RejectsMissingClipsAndBadClipSettings) {
    Scene scene;
    VideoPlayer& player = scene.CreateGameObject("tv").AddComponent<VideoPlayer>();
    EXPECT_THROW(player.Play(), std::logic_error);
    const auto black = [](float, float, float) { return Color::Black(); };
    // Every line breaks one argument: zero width, height above the limit, zero frame rate, zero
    // length and no drawing function.
    EXPECT_THROW(VideoClip("c", 0, 2, 10, 1, black), std::invalid_argument);
    EXPECT_THROW(VideoClip("c", 2, VideoClip::MaxSide + 1, 10, 1, black), std::invalid_argument);
    EXPECT_THROW(VideoClip("c", 2, 2, 0, 1, black), std::invalid_argument);
    EXPECT_THROW(VideoClip("c", 2, 2, 10, 0, black), std::invalid_argument);
    EXPECT_THROW(VideoClip("c", 2, 2, 10, 1, nullptr), std::invalid_argument);
}
