#include "views/AnimalView.h"

#include "engine/scene/Scene.h"
#include "views/AnimalHUD.h"
#include "views/HUDCanvas.h"

namespace zoo {

namespace {
// The dead state's value of "animation" by the animator's clip count; 0 for none.
int DeadAnimationFor(std::size_t clipCount) {
    switch (clipCount) {
    case 6:
        return 5;
    case 9:
        return 8;
    default:
        return 0;
    }
}

constexpr engine::Vector3 EffectOffset{0, 0.25F, 0};
// The answer to a tap: a hop this high (in the slot's units) with a full turn, this long.
constexpr float TapHopHeight = 0.5F;
constexpr float TapReactionSeconds = 0.45F;
// Half a slice of the bar, in fractions of a full life: less than any meal or heal adds.
constexpr float HalfHour = 0.5F / 24;
} // namespace

zoo::AnimalHUD* AnimalView::AnimalHUD() const {
    return animalHUD.Get();
}

void AnimalView::SetAnimalHUD(zoo::AnimalHUD* value) {
    if (value != animalHUD.Get()) {
        barClicks.clear();
    }
    animalHUD = value;
}

void AnimalView::Start() {
    TakeAnimator();
    hudAnchor = GetTransform().Find(HudAnchorName);
}

void AnimalView::OnEnable() {
    HUDCanvas::Add(*this);
    UpdateFlies();
}

void AnimalView::OnDisable() {
    if (animalHUD) {
        animalHUD->GetGameObject().SetActive(false);
    }
}

void AnimalView::SetHUD(zoo::AnimalHUD& bar) {
    if (animalHUD) {
        ShowBar();
        return;
    }
    SetAnimalHUD(&bar);
    bar.SetProgress(0.5F);
    if (bar.feedButton) {
        barClicks.push_back(bar.feedButton->OnClick.AddScoped([this] { OnFeed(); }));
    }
    if (bar.healButton) {
        barClicks.push_back(bar.healButton->OnClick.AddScoped([this] { OnHeal(); }));
    }
}

void AnimalView::SetProgress(float progress) {
    // Life only ever drains by itself; a rise is a meal, a heal or an arrival, and the animal shows it
    // with a squash and a burst of sparkles, so that the player sees the care land.
    const bool rose = lastProgress > -1e8F && progress > lastProgress + HalfHour;
    lastProgress = progress;
    if (rose && cheer) {
        cheer->Play();
        if (heal) {
            heal->SetActive(false);
            heal->SetActive(true);
        }
    }
    if (!animalHUD) {
        HUDCanvas::Add(*this);
    }
    if (animalHUD) {
        animalHUD->SetProgress(progress);
    }
    if (progress > 0) {
        if (animator && animator->GetInteger(AnimationParameter) != 0) {
            animator->SetInteger(AnimationParameter, 0);
            SetFlies(false);
        }
        ShowBar();
        return;
    }
    if (!animator) {
        return;
    }
    // Other clip sets have no dead state: the animation is left as it is.
    if (const int dead = DeadAnimationFor(animator->ClipCount()); dead != 0) {
        animator->SetInteger(AnimationParameter, dead);
        SetFlies(true);
    }
}

void AnimalView::SetAnimalFX(const engine::Template& fXFlies, const engine::Template& fXHeal) {
    engine::GameObject& fliesObject = GetScene().Instantiate(fXFlies, &GetTransform());
    fliesObject.GetTransform().SetLocalPosition(EffectOffset);
    flies = &fliesObject;
    UpdateFlies();

    engine::GameObject& healObject = GetScene().Instantiate(fXHeal, &GetTransform());
    healObject.GetTransform().SetLocalPosition(EffectOffset);
    heal = &healObject;
    healObject.SetActive(false);

    auto& squash = GetGameObject().AddComponent<engine::FeedbackEffect>();
    squash.SetMotion(engine::FeedbackMotion::Pulse);
    squash.SetAmplitude(0.3F);
    squash.SetFrequency(3);
    squash.SetDuration(0.66F);
    squash.SetLooping(false);
    cheer = &squash;

    // One hop and one twirl of the same length, so that both end, and rest, together.
    auto& jump = GetGameObject().AddComponent<engine::FeedbackEffect>();
    jump.SetMotion(engine::FeedbackMotion::Bob);
    jump.SetAxis(engine::Vector3::Up());
    jump.SetAmplitude(TapHopHeight);
    jump.SetFrequency(0.5F / TapReactionSeconds);
    jump.SetDuration(TapReactionSeconds);
    jump.SetLooping(false);
    hop = &jump;
    auto& turn = GetGameObject().AddComponent<engine::FeedbackEffect>();
    turn.SetMotion(engine::FeedbackMotion::Spin);
    turn.SetAxis(engine::Vector3::Up());
    turn.SetFrequency(1 / TapReactionSeconds);
    turn.SetDuration(TapReactionSeconds);
    turn.SetLooping(false);
    twirl = &turn;
}

void AnimalView::OnTapped() {
    const bool dead = animator && animator->GetInteger(AnimationParameter) != 0;
    if (dead || (cheer && cheer->IsPlaying()) || !hop || !twirl || hop->IsPlaying()) {
        return;
    }
    hop->Play();
    twirl->Play();
}

void AnimalView::OnFeed() {
    if (heal) {
        heal->SetActive(true);
    }
    OnAnimalFeed.Raise(animalKind, id);
}

void AnimalView::OnHeal() {
    if (heal) {
        heal->SetActive(true);
    }
    OnAnimalHeal.Raise(animalKind, id);
}

void AnimalView::UpdateFlies() {
    if (!animator) {
        TakeAnimator();
    }
    // A slot without an animator never shows flies.
    if (flies) {
        flies->SetActive(animator && animator->GetInteger(AnimationParameter) != 0);
    }
}

// The animal model's animator: on the slot object or its model below it, never one of the effects this
// view created.
void AnimalView::TakeAnimator() {
    for (engine::Animator* candidate : GetGameObject().GetComponentsInChildren<engine::Animator>(true)) {
        engine::GameObject& owner = candidate->GetGameObject();
        const auto isUnder = [&owner](const engine::Ref<engine::GameObject>& effect) {
            return effect &&
                   (&owner == effect.Get() || owner.GetTransform().IsChildOf(effect->GetTransform()));
        };
        if (!isUnder(flies) && !isUnder(heal)) {
            animator = candidate;
            return;
        }
    }
}

void AnimalView::SetFlies(bool on) {
    if (flies) {
        flies->SetActive(on);
    }
}

void AnimalView::ShowBar() {
    if (animalHUD) {
        animalHUD->GetGameObject().SetActive(true);
    }
}

} // namespace zoo
