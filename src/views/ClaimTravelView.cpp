/*
 * Flies a picture from a rectangle on screen to an animal's slot in the world, then swaps it for
 * the model. Send stores the start, hides the model and gift box and holds the stage; Update moves
 * the picture each frame; Land undoes what Send did. The slot reference doubles as the travelling
 * flag, so it is set only once a flight can really start.
 */
#include "views/ClaimTravelView.h"

#include "cues/SoundCues.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "views/AnimalView.h"
#include "views/BoxStageView.h"
#include "views/CanvasMapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zoo {

void ClaimTravelView::Send(AnimalView& view) {
    // Landing first gives the earlier animal its model back; overwriting the slot would leave that
    // model hidden.
    if (slot) {
        Land();
    }
    // Leaves before anything is hidden, so without a picture or a start the animal simply stands
    // in its pen.
    if (!traveller || !from) {
        return;
    }
    const engine::Rect rect = from->ScreenRect();
    const engine::Canvas* canvas = engine::Canvas::Of(traveller->GetGameObject());
    const float factor = canvas ? canvas->ScaleFactor() : 1;
    start = CanvasPoint(rect.Center());
    // Screen pixels become canvas units: a picture 600 pixels high at factor 2 starts at 300.
    startSize = factor > 0 ? rect.height / factor : arrivalSize;
    elapsed = 0;
    slot = &view;
    if (engine::GameObject* model = ModelOf(view)) {
        model->SetActive(false);
    }
    if (stage) {
        stage->Hold(true);
    }
    if (giftBox) {
        giftBox->SetActive(false);
    }
    traveller->SetAnchoredPosition(start);
    traveller->SetSizeDelta({startSize, startSize});
    traveller->GetGameObject().SetActive(true);
}

std::optional<double> ClaimTravelView::SecondsToNextChange() const {
    // Zero asks for the very next frame while the picture moves.
    return IsTravelling() ? std::optional<double>(0) : std::nullopt;
}

void ClaimTravelView::Update() {
    if (!slot) {
        return;
    }
    elapsed += engine::Time::DeltaTime();
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // Slow at both ends: t 0.25 gives about 0.16, 0.5 gives 0.5.
    const float eased = t * t * (3 - 2 * t);
    // The slot moves and grows on screen while the camera zooms in: aim at where it is now, and land
    // as large as the figure will stand there (it fills about half of the picture's height).
    engine::Vector2 to = start;
    float arrival = arrivalSize;
    const engine::Canvas* canvas = engine::Canvas::Of(traveller->GetGameObject());
    if (camera && canvas) {
        const engine::Vector3 feet = slot->GetTransform().Position();
        // Without an anchor the head falls on the feet, so the height is 0 and arrivalSize
        // applies.
        const engine::Vector3 head = slot->HudAnchor() ? slot->HudAnchor()->Position() : feet;
        const engine::Vector2 low = CanvasMapper::WorldToCanvas(*canvas, feet, *camera);
        const engine::Vector2 high = CanvasMapper::WorldToCanvas(*canvas, head, *camera);
        to = (low + high) * 0.5f;
        // Feet and head 80 units apart land at 160; 40 apart would give 80, so the default 110
        // holds.
        arrival = std::max(arrivalSize, 2 * std::hypot(high.x - low.x, high.y - low.y));
    }
    engine::Vector2 at = start + (to - start) * eased;
    // The lift is 0 at both ends and 80 at the middle, so it does not shift the landing point.
    at.y += 80 * std::sin(std::numbers::pi_v<float> * t);
    const float side = startSize + (arrival - startSize) * eased;
    traveller->SetAnchoredPosition(at);
    traveller->SetSizeDelta({side, side});
    if (t >= 1) {
        Land();
    }
}

void ClaimTravelView::Land() {
    // Taken before the reset, since the view is still needed below to show its model and play its
    // cheer.
    AnimalView& view = *slot;
    slot.Reset();
    if (traveller) {
        traveller->GetGameObject().SetActive(false);
    }
    if (stage) {
        stage->Hold(false);
    }
    if (giftBox) {
        giftBox->SetActive(true);
    }
    if (engine::GameObject* model = ModelOf(view)) {
        model->SetActive(true);
    }
    // It lands with a happy squash and a little sound.
    if (engine::FeedbackEffect* cheer = view.Cheer()) {
        cheer->Play();
    }
    SoundCues::Play(SoundCues::Tap);
}

engine::Vector2 ClaimTravelView::CanvasPoint(engine::Vector2 screen) const {
    const engine::Canvas* canvas = engine::Canvas::Of(traveller->GetGameObject());
    if (!canvas || canvas->ScaleFactor() <= 0) {
        return {};
    }
    // Measured from the canvas centre, where the traveller is anchored: 200 pixels right of it at
    // factor 2 is x 100.
    return (screen - canvas->PixelRect().Center()) * (1 / canvas->ScaleFactor());
}

engine::GameObject* ClaimTravelView::ModelOf(AnimalView& view) const {
    engine::Transform* model = view.GetTransform().Find("Model");
    return model ? &model->GetGameObject() : nullptr;
}

} // namespace zoo
