/*
 * Runs the box opening on two animators, one for the box and one for its UI. OpenBox stages an
 * animal and OnOpenBoxWithFood shows the can; both block the enclosure focus and set boxInHand,
 * and gotFood records which it was. The claim and watch buttons end the sequence: they clear
 * boxInHand, lift the block and raise the event that tells listeners what was claimed.
 * CreateFoodCans has to run beforehand for a can to appear.
 */
#include "views/OpenBoxView.h"

#include "analytics/Analytics.h"
#include "engine/math/Matrix4x4.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "flow/EnclosureCameraHandler.h"
#include "state/Animal.h"

#include <algorithm>

namespace zoo {

const int OpenBoxView::openHash = engine::Animator::StringToHash("Open");
const int OpenBoxView::skipHash = engine::Animator::StringToHash("Skip");
const int OpenBoxView::claimHash = engine::Animator::StringToHash("Claim");
const int OpenBoxView::openingHash = engine::Animator::StringToHash("Opening");
const int OpenBoxView::foodHash = engine::Animator::StringToHash("Food");

void OpenBoxView::Awake() {
    const auto wire = [this](const engine::Ref<engine::Button>& button, void (OpenBoxView::*pressed)()) {
        if (button) {
            buttonClicks.push_back(button->OnClick.AddScoped([this, pressed] { (this->*pressed)(); }));
        }
    };
    wire(skipButton, &OpenBoxView::OnSkipButtonPressed);
    wire(claimButton, &OpenBoxView::OnClaimButtonPressed);
    wire(backButton, &OpenBoxView::OnBackButtonPressed);
    wire(multiplyButton, &OpenBoxView::OnWatchButtonPressed);
}

// The can is made once, hidden, and reused: each opening only switches it on or off.
void OpenBoxView::CreateFoodCans(const engine::Template& foodCanPrefab) {
    engine::GameObject& can = GetScene().Instantiate(foodCanPrefab, animationParent.Get());
    can.SetActive(false);
    foodCan = &can;
}

void OpenBoxView::OpenBox(const Animal& animal) {
    // Clears triggers left over from an earlier sequence, so that they cannot act on this one.
    Reset(boxAnimator, skipHash);
    Reset(boxAnimator, claimHash);
    BlockEnclosureFocus(true);
    if (foodCan) {
        foodCan->SetActive(false);
    }
    gotFood = false;
    // Claiming leaves the model on stage, so the previous animal is removed only when the next box
    // opens.
    if (currentAnimal) {
        GetScene().Destroy(*currentAnimal);
    }
    // Placed in the parent's local space: the model's own placement is taken relative to the parent.
    currentAnimal = &GetScene().Instantiate(animal.Prefab(), animationParent.Get());
    FitToStage(*currentAnimal);
    if (EnclosureCameraHandler::Instance) {
        EnclosureCameraHandler::Instance->chosenAnimalType = animal.AnimalKind();
    }
    boxInHand = true;
    Trigger(boxAnimator, openHash);
    SetBool(boxAnimator, openingHash, true);
    SetBool(boxUIAnimator, foodHash, false);
    Trigger(boxUIAnimator, openHash);
    SetBool(boxUIAnimator, openingHash, true);
}

void OpenBoxView::FitToStage(engine::GameObject& model) const {
    // A limit of zero or less turns the fitting off.
    if (maxShownHeight <= 0 || !animationParent) {
        return;
    }
    // The model stands on its origin: its height is its highest corner in the parent's space.
    float top = 0;
    for (const engine::MeshRenderer* piece : model.GetComponentsInChildren<engine::MeshRenderer>(false)) {
        const engine::Mesh& mesh = piece->GetMesh();
        const engine::Matrix4x4 world = piece->WorldMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the corner number picks min or max on one axis: corner 5 (binary 101) is
            // max x, min y, max z. All eight are needed because a rotated piece can have any of
            // them highest.
            const engine::Vector3 local{corner & 1 ? mesh.BoundsMax.x : mesh.BoundsMin.x,
                                        corner & 2 ? mesh.BoundsMax.y : mesh.BoundsMin.y,
                                        corner & 4 ? mesh.BoundsMax.z : mesh.BoundsMin.z};
            top = std::max(top, animationParent->InverseTransformPoint(world.MultiplyPoint(local)).y);
        }
    }
    if (top > maxShownHeight) {
        // Only ever shrinks, and evenly on all axes: a top of 2.5 against a limit of 2 multiplies
        // the scale by 0.8.
        model.GetTransform().SetLocalScale(model.GetTransform().LocalScale() * (maxShownHeight / top));
    }
}

void OpenBoxView::OnOpenBoxWithFood(int /*count*/) {
    BlockEnclosureFocus(true);
    gotFood = true;
    if (currentAnimal) {
        GetScene().Destroy(*currentAnimal);
        currentAnimal.Reset();
    }
    if (foodCan) {
        foodCan->SetActive(true);
    }
    boxInHand = true;
    Trigger(boxAnimator, openHash);
    SetBool(boxAnimator, openingHash, true);
    SetBool(boxUIAnimator, foodHash, true);
    Trigger(boxUIAnimator, openHash);
    SetBool(boxUIAnimator, openingHash, true);
}

void OpenBoxView::OnClaimButtonPressed() {
    Reset(boxAnimator, skipHash);
    Reset(boxAnimator, claimHash);
    Trigger(boxAnimator, claimHash);
    Trigger(boxUIAnimator, claimHash);
    // Cleared before any event is raised, so a Back press arriving from then on does not claim the
    // same box again.
    boxInHand = false;
    if (!gotFood) {
        BlockEnclosureFocus(false);
        OnAnimalClaimed.Raise();
        // The block is lifted and the claim announced before the camera is asked to focus. Opening
        // stays true on this path, unlike the food path below.
        if (EnclosureCameraHandler::Instance) {
            EnclosureCameraHandler::Instance->FocusIn();
        }
    } else {
        Analytics::TrackNormalClaim();
        BlockEnclosureFocus(false);
        SetBoth(openingHash, false);
        OnFoodClaimed.Raise();
    }
}

void OpenBoxView::OnWatchButtonPressed() {
    Analytics::TrackWatchClaim();
    Trigger(boxAnimator, claimHash);
    Trigger(boxUIAnimator, claimHash);
    boxInHand = false;
    BlockEnclosureFocus(false);
    SetBoth(openingHash, false);
    // No amount is passed: raising this event instead of OnFoodClaimed is what tells listeners
    // that the food is multiplied.
    OnMultipliedFoodClaimed.Raise();
}

void OpenBoxView::OnBackButtonPressed() {
    // Closing the animation alone would keep the model's box in hand and the
    // enclosure focus blocked until a restart. Back therefore claims what the box gave, by Claim's path.
    if (boxInHand) {
        OnClaimButtonPressed();
    }
    // Runs even when nothing was left to claim, and also ends Opening after an animal claim, which
    // does not clear it itself.
    SetBoth(openingHash, false);
}

void OpenBoxView::OnSkipButtonPressed() {}

void OpenBoxView::SetBoth(int id, bool value) {
    SetBool(boxAnimator, id, value);
    SetBool(boxUIAnimator, id, value);
}

// The animators are scene data; a sequence without one still claims, so the model never locks.
void OpenBoxView::Trigger(const engine::Ref<engine::Animator>& animator, int id) {
    if (animator) {
        animator->SetTrigger(id);
    }
}

void OpenBoxView::Reset(const engine::Ref<engine::Animator>& animator, int id) {
    if (animator) {
        animator->ResetTrigger(id);
    }
}

void OpenBoxView::SetBool(const engine::Ref<engine::Animator>& animator, int id, bool value) {
    if (animator) {
        animator->SetBool(id, value);
    }
}

void OpenBoxView::BlockEnclosureFocus(bool value) {
    if (EnclosureCameraHandler::Instance) {
        EnclosureCameraHandler::Instance->SetBlockEnclosureFocus(value);
    }
}

} // namespace zoo
