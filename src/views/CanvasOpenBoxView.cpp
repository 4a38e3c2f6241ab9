/*
 * Turns calls from outside into animator bools, canvas group flags and label text; the look lives
 * in those parts, and the view itself keeps little more than the refill moment and the running
 * fade. Show starts that fade and Update watches it to let touches through early, while
 * FixedUpdate reads the bar that SetBoxesProgress filled to decide on the countdown. Scene parts
 * are checked before use, so an overlay with parts left unset still works with the rest.
 */
#include "views/CanvasOpenBoxView.h"

#include "analytics/Analytics.h"
#include "engine/anim/TweenRunner.h"
#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/math/Easing.h"
#include "services/OfferWallPopUpHandler.h"

#include <stdexcept>

namespace zoo {

namespace {

void SetBool(const engine::Ref<engine::Animator>& animator, std::string_view name, bool value) {
    if (animator) {
        animator->SetBool(name, value);
    }
}

template <class T> void SetShown(const engine::Ref<T>& part, bool shown) {
    if (part) {
        part->GetGameObject().SetActive(shown);
    }
}

// Preferred over the template for a GameObject reference, which is switched directly instead of
// through an owner.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

} // namespace

void CanvasOpenBoxView::Awake() {
    canvasGroup = GetComponent<engine::CanvasGroup>();
    Instance = this;
    if (MoreBoxesbutton) {
        moreBoxesClick = MoreBoxesbutton->OnClick.AddScoped([this] { ShowOfferWall(); });
    }
}

void CanvasOpenBoxView::OnDestroy() {
    // An overlay that registered itself later keeps its place when an older one is destroyed.
    if (Instance.Get() == this) {
        Instance.Reset();
    }
}

void CanvasOpenBoxView::ShowOfferWall() {
    // Reported before the popup is looked up, so the tap counts even if the call then throws.
    Analytics::TrackShowOfferWall();
    if (OfferWallPopUpHandler::Instance == nullptr) {
        throw std::logic_error("CanvasOpenBoxView: the scene has no OfferWallPopUpHandler");
    }
    OfferWallPopUpHandler::Instance->ShowPopUp();
}

void CanvasOpenBoxView::Hide() {
    if (canvasGroup) {
        canvasGroup->SetAlpha(0);
        canvasGroup->SetInteractable(false);
        canvasGroup->SetBlocksTouches(false);
    }
    SetBool(uiAnimator, "Opening", false);
    SetBool(boxAnimator, "Opening", false);
    SetBool(uiAnimator, "Hide", true);
}

void CanvasOpenBoxView::HideUntilShown() {
    // Killed before hiding: a fade still running would raise the alpha again after Hide has set it
    // to 0.
    if (showTween) {
        showTween->Kill();
    }
    Hide();
}

void CanvasOpenBoxView::Show() {
    SetBool(uiAnimator, "Hide", false);
    if (!canvasGroup) {
        return;
    }
    // The callback holds its own reference to the group, not the view, and checks it again because
    // the fade ends a second later.
    engine::Ref<engine::CanvasGroup> group = canvasGroup;
    showTween = engine::TweenRunner::Fade(*canvasGroup, 1, 1);
    showTween->SetEase(engine::Ease::OutCubic).OnComplete([group] {
        if (group) {
            group->SetInteractable(true);
            group->SetBlocksTouches(true);
        }
    });
}

void CanvasOpenBoxView::Update() {
    // A box the player can see takes the tap: touchable once mostly faded in, not only at the end.
    if (showTween && showTween->IsActive() && canvasGroup && canvasGroup->Alpha() >= TouchableAlpha) {
        canvasGroup->SetInteractable(true);
        canvasGroup->SetBlocksTouches(true);
    }
}

void CanvasOpenBoxView::SetBoxesProgress(float value, float max) {
    // max must not be 0, as it divides: 3 of 12 fills the bar to 0.25.
    if (progressor) {
        progressor->SetFillAmount(value / max);
    }
    if (progressorText) {
        progressorText->SetText(engine::Format("{0}/{1}", value, max));
    }
    const bool empty = value <= 0;
    SetShown(NoPackages, empty);
    SetShown(EnoughPackages, !empty);
    SetShown(particles, !empty);
    if (BoxButton) {
        // Holds for an empty stock too; emptiness changes the look, not the button.
        BoxButton->SetInteractable(true);
    }
    SetBool(uiAnimator, "NoBoxes", empty);
}

void CanvasOpenBoxView::Opening() {
    SetBool(uiAnimator, "Opening", true);
    SetBool(boxAnimator, "Opening", true);
}

void CanvasOpenBoxView::FocusIn() {
    SetBool(uiAnimator, "Zoom", true);
}

void CanvasOpenBoxView::FocusOut() {
    SetBool(uiAnimator, "Zoom", false);
    // Also takes back what Opening set on both animators when an enclosure was tapped.
    SetBool(uiAnimator, "Opening", false);
    SetBool(boxAnimator, "Opening", false);
}

void CanvasOpenBoxView::FixedUpdate() {
    if (progressor) {
        // The bar's fill decides, so the countdown's visibility follows the last SetBoxesProgress.
        SetShown(boxTimerRoot, progressor->FillAmount() < 1);
    }
    if (boxTimer) {
        boxTimer->SetText(engine::Format("+5 Boxes in {0:hh\\:mm\\:ss}", finalTime - engine::Clock::Now()));
    }
}

} // namespace zoo
