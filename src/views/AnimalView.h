#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "state/AnimalKind.h"

#include <string_view>
#include <vector>

namespace zoo {

class AnimalHUD;

// The scene view of one animal slot: turns the slot's health into the animal's animation (alive or
// dead), shows flies around a dead animal, owns the slot's health bar and turns its feed and heal
// buttons into requests carrying the species and the slot index. The enclosure view adds one per slot.
//
// A slot without an animator never changes its animation nor shows flies; its bar still works.
class AnimalView : public engine::Component {
public:
    // The integer animator parameter; 0 is the living state.
    static constexpr std::string_view AnimationParameter = "animation";
    // The slot's child the bar follows.
    static constexpr std::string_view HudAnchorName = "HUDAnchor";

    // Set by the enclosure view.
    zoo::AnimalKind animalKind = zoo::AnimalKind::Zebra;
    int id = 0;
    // The bar's feed / heal button was pressed: (species, slot index).
    engine::Event<zoo::AnimalKind, int> OnAnimalFeed;
    engine::Event<zoo::AnimalKind, int> OnAnimalHeal;

    // The bound health bar, or nullptr.
    zoo::AnimalHUD* AnimalHUD() const;
    void SetAnimalHUD(zoo::AnimalHUD* value);
    // The slot's "HUDAnchor" child, taken when the view starts; nullptr when absent.
    engine::Transform* HudAnchor() const { return hudAnchor.Get(); }

    engine::Animator* GetAnimator() const { return animator.Get(); }
    engine::GameObject* Flies() const { return flies.Get(); }
    engine::GameObject* Heal() const { return heal.Get(); }
    // The happy squash the animal gives when its life rises (fed, healed, or just moved in).
    engine::FeedbackEffect* Cheer() const { return cheer.Get(); }
    // The hop and the twirl with which it answers a tap.
    engine::FeedbackEffect* Hop() const { return hop.Get(); }
    engine::FeedbackEffect* Twirl() const { return twirl.Get(); }

    // Binds the bar the overlay made, set to 0.5, unless one is bound already (then that one is shown
    // and the new one ignored).
    void SetHUD(zoo::AnimalHUD& animalHUD);
    // The health of this fixed step: the living or dead animation, the flies and the bar.
    void SetProgress(float progress);
    // Creates the flies and the heal effect under the slot, 0.25 above it, the cheer, the hop and the
    // twirl.
    void SetAnimalFX(const engine::Template& fXFlies, const engine::Template& fXHeal);
    // The bar's buttons: the heal effect on, then the request.
    void OnFeed();
    void OnHeal();
    // A finger tapped the animal: it hops and twirls, unless it is busy cheering or lies dead.
    void OnTapped();

    void Start() override;
    // Registers with the overlay, then brings the flies in line with the animation.
    void OnEnable() override;
    // Hides the bound bar.
    void OnDisable() override;

private:
    void UpdateFlies();
    void TakeAnimator();
    void SetFlies(bool on);
    void ShowBar();

    engine::Ref<zoo::AnimalHUD> animalHUD;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> flies;
    engine::Ref<engine::GameObject> heal;
    engine::Ref<engine::FeedbackEffect> cheer;
    engine::Ref<engine::FeedbackEffect> hop;
    engine::Ref<engine::FeedbackEffect> twirl;
    // The health of the previous step; below any health until the first.
    float lastProgress = -1e9F;
    engine::Ref<engine::Transform> hudAnchor;
    std::vector<engine::ScopedConnection> barClicks;
};

} // namespace zoo
