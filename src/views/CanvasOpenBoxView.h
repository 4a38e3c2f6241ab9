#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/base/DateTime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <memory>

namespace zoo {

// The screen overlay around the box: the stock counter and bar, the look of an empty stock, the refill
// countdown, the button to the offer wall, and the overlay's show, hide and zoom states. One per scene.
class CanvasOpenBoxView : public engine::Component {
public:
    // The overlay's visibility; taken from the component's own object on creation.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // The one overlay; reads empty before it is created and once it is destroyed.
    static inline engine::Ref<CanvasOpenBoxView> Instance;
    // Bools "Opening", "Hide", "Zoom", "NoBoxes".
    engine::Ref<engine::Animator> uiAnimator;
    // Bool "Opening".
    engine::Ref<engine::Animator> boxAnimator;
    // Stock bar: remaining / maximum.
    engine::Ref<engine::Image> progressor;
    engine::Ref<engine::TextLabel> progressorText;
    // The refill countdown and the object that holds it (shown while the stock is not full).
    engine::Ref<engine::TextLabel> boxTimer;
    engine::Ref<engine::GameObject> boxTimerRoot;
    // The moment of the next refill (UTC).
    engine::DateTime finalTime;
    // The box's look while boxes remain, and when none remain.
    engine::Ref<engine::Image> EnoughPackages;
    engine::Ref<engine::Image> NoPackages;
    // Sparkles, on while boxes remain.
    engine::Ref<engine::GameObject> particles;
    // Made interactable on every counter update.
    engine::Ref<engine::Button> BoxButton;
    // Opens the offer wall.
    engine::Ref<engine::Button> MoreBoxesbutton;

    // Reports it to analytics, then shows the offer wall popup.
    void ShowOfferWall();
    // Invisible and ignoring touches at once; "Opening" false on both animators, "Hide" true.
    void Hide();
    // Hide, and a show fade still running stops where it is, so the overlay stays hidden until the next
    // Show.
    void HideUntilShown();
    // "Hide" false; fades in over 1 s (out-cubic: there at once, then settling), touchable once it is mostly
    // visible (TouchableAlpha) and at the latest when the fade completes. A Hide during the fade does not
    // stop it.
    void Show();
    // Counter, bar and the empty look.
    void SetBoxesProgress(float value, float max);
    // The moment of the next refill.
    void UpdateTime(engine::DateTime time) { finalTime = time; }
    // "Opening" true on both animators.
    void Opening();
    // "Zoom" true.
    void FocusIn();
    // "Zoom" false, then "Opening" false on the UI animator, then on the box animator.
    void FocusOut();

    static constexpr float TouchableAlpha = 0.5F;

    // The running show fade, if any.
    const std::shared_ptr<engine::Tween>& ShowTween() const { return showTween; }

    void Awake() override;
    void OnDestroy() override;
    // A fading-in overlay takes touches from TouchableAlpha on.
    void Update() override;
    // Countdown shown while the bar is not full; its text is rebuilt every step.
    void FixedUpdate() override;

private:
    engine::ScopedConnection moreBoxesClick;
    std::shared_ptr<engine::Tween> showTween;
};

} // namespace zoo
