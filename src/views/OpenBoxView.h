#pragma once

#include "engine/anim/Animator.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

#include <vector>

namespace zoo {

class Animal;

// The box opening sequence: shows the model of the animal that came out of the box, or the food can,
// and offers Claim (and Watch, for food). Back claims what the box gave as Claim does, then closes the
// box: the model's box-in-hand state always ends, so the game never locks.
class OpenBoxView : public engine::Component {
public:
    // The player claimed the animal shown.
    engine::Event<> OnAnimalClaimed;
    // The player claimed the food normally.
    engine::Event<> OnFoodClaimed;
    // The player chose to watch a video for more food.
    engine::Event<> OnMultipliedFoodClaimed;

    // The animator parameters of both animators, resolved once for the class.
    static const int openHash;    // trigger "Open": start opening
    static const int skipHash;    // trigger "Skip": only ever reset
    static const int claimHash;   // trigger "Claim": play the claim
    static const int openingHash; // bool "Opening": the box is open
    static const int foodHash;    // bool "Food" (UI animator): the open box holds food

    // The box and the box's on-screen controls.
    engine::Ref<engine::Animator> boxAnimator;
    engine::Ref<engine::Animator> boxUIAnimator;
    // Where the animal model and the food can are placed.
    engine::Ref<engine::Transform> animationParent;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> multiplyButton;
    // A taller animal model is shown scaled down to this height (in animationParent's units), so that it
    // springs out of the box whole; 0 shows every model at its own size.
    float maxShownHeight = 0;

    // Creates the one food can under animationParent (keeping the model's own local placement), hidden.
    // Must run before the first food box; a food box before it shows no can.
    void CreateFoodCans(const engine::Template& foodCanPrefab);
    // Shows the animal that came out of the box.
    void OpenBox(const Animal& animal);
    // Shows the food can; count is not shown.
    void OnOpenBoxWithFood(int count);
    void OnClaimButtonPressed();
    void OnWatchButtonPressed();
    // Claims what the open box gave, exactly as Claim does, then sets "Opening" false on both animators.
    // With no box in hand (already claimed, or none opened) it only closes the animation.
    void OnBackButtonPressed();
    // Does nothing.
    void OnSkipButtonPressed();

    // The animal model shown now (kept after its claim until the next box), or nullptr.
    engine::GameObject* CurrentAnimal() const { return currentAnimal.Get(); }
    engine::GameObject* FoodCan() const { return foodCan.Get(); }
    // The box now shown yielded food.
    bool GotFood() const { return gotFood; }
    // A box was opened and neither claimed nor watched yet.
    bool IsBoxInHand() const { return boxInHand; }

    // Wires the four buttons.
    void Awake() override;

private:
    void SetBoth(int id, bool value);
    void FitToStage(engine::GameObject& model) const;
    static void Trigger(const engine::Ref<engine::Animator>& animator, int id);
    static void Reset(const engine::Ref<engine::Animator>& animator, int id);
    static void SetBool(const engine::Ref<engine::Animator>& animator, int id, bool value);
    static void BlockEnclosureFocus(bool value);

    engine::Ref<engine::GameObject> currentAnimal;
    engine::Ref<engine::GameObject> foodCan;
    bool gotFood = false;
    bool boxInHand = false;
    std::vector<engine::ScopedConnection> buttonClicks;
};

} // namespace zoo
