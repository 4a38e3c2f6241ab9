/*
 * Checks two components that let animation clips start and stop effects by event name. The first
 * test runs a real animator, so the clip's events reach the particle trigger as the scene steps.
 * The second calls the feedback trigger directly and then hands it events by name, without an
 * animator.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/scene/Scene.h"
#include "views/AnimationEventTriggerFeedbacks.h"
#include "views/AnimationEventTriggerGeneral.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace zoo;

TEST(AnimationEventTriggerGeneral, AClipEventPlaysAndStopsItsParticles) {
    engine::Scene scene;
    AnimationEventTriggerGeneral* trigger = nullptr;
    engine::ParticleEffect* sparks = nullptr;
    {
        engine::Scene::BuildScope build(scene);
        engine::GameObject& object = scene.CreateGameObject("Chest");
        auto controller = std::make_shared<engine::AnimatorController>("Chest");
        // The event names must match the trigger's own, as they are its only link to the clip.
        controller->AddClip(
            engine::AnimationClip("Open", 0.5F).Event(0.1F, "PlayParticle1").Event(0.3F, "StopParticle1"));
        controller->AddState("Open", "Open");
        object.AddComponent<engine::Animator>().SetController(controller);
        trigger = &object.AddComponent<AnimationEventTriggerGeneral>();
        engine::ParticleEmitterSettings settings;
        // The sparks must not start by themselves, or the check before the first event would fail.
        settings.PlayOnEnable = false;
        sparks = &scene.CreateGameObject("Sparks").AddComponent<engine::ParticleEffect>();
        sparks->SetSettings(settings);
        trigger->_particle1 = sparks;
    }
    // The steps bring the clip to 0.05, 0.15 and 0.35 seconds: before the play event at 0.1,
    // between the two, and past the stop event at 0.3.
    scene.Step(0.05);
    EXPECT_FALSE(sparks->IsPlaying());
    scene.Step(0.1);
    EXPECT_TRUE(sparks->IsPlaying());
    scene.Step(0.2);
    EXPECT_FALSE(sparks->IsPlaying());

    // Unassigned slots do nothing.
    trigger->PlayParticle3();
    trigger->StopParticle4();
    EXPECT_FALSE(sparks->IsPlaying());
    trigger->PlayParticle1();
    EXPECT_TRUE(sparks->IsPlaying());
}

TEST(AnimationEventTriggerFeedbacks, PlaysAndStopsByPositionAndRejectsOthers) {
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("Sign");
    auto& trigger = object.AddComponent<AnimationEventTriggerFeedbacks>();
    auto& first = scene.CreateGameObject("Bob").AddComponent<engine::FeedbackEffect>();
    auto& second = scene.CreateGameObject("Pulse").AddComponent<engine::FeedbackEffect>();
    trigger.feedbacks = {&first, &second};

    trigger.PlayFeedback(0);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    trigger.StopFeedback(0);
    EXPECT_FALSE(first.IsPlaying());

    // With two feedbacks the valid positions are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(trigger.PlayFeedback(2), std::out_of_range);
    EXPECT_THROW(trigger.StopFeedback(-1), std::out_of_range);
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());

    // The number sent with the event is the position, so 1 plays the second feedback. The result
    // tells whether the name was known: a particle event is turned down with false, not an
    // exception.
    EXPECT_TRUE(trigger.ReceiveAnimationEvent("PlayFeedback", 1));
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_FALSE(trigger.ReceiveAnimationEvent("PlayParticle1", 0));
}
