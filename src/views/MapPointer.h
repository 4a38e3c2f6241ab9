#pragma once

#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zoo {

class AnimalHUD;
class EnclosureView;

// The onboarding's pointer graphic: it follows an enclosure on screen or a screen control (the box), or
// rides on a health bar's feed button (riding takes precedence until it is detached, then the control).
class MapPointer : public engine::Component {
public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Canvas> canvas;
    // The canvas doing the scaling (our Canvas is its own scaler): its transform is the pointer's home.
    engine::Ref<engine::Canvas> canvasScaler;
    // The pointer graphic, anchored at the canvas centre.
    engine::Ref<engine::RectTransform> pointer;
    // The enclosure to point at, or none.
    engine::Ref<EnclosureView> enclosureView;
    // The screen control to point at from above, or none, and what may sit on top of it (the box's
    // refill pill) that the arrow stays above while it shows.
    engine::Ref<engine::RectTransform> control;
    engine::Ref<engine::RectTransform> controlLabel;
    // The bar the pointer rides on, or none.
    engine::Ref<zoo::AnimalHUD> animalHUD;
    // The pointer, set when it starts; reads empty before and once it is destroyed.
    static inline engine::Ref<MapPointer> instance;

    // Points at the enclosure; nullptr stops the pointing. Nothing while there is no pointer.
    static void SetPointerToEnclosure(EnclosureView* enclosureView);
    // Points down at the control while it is mostly visible; nullptr stops it. Nothing while there is
    // no pointer.
    static void SetPointerToControl(engine::RectTransform* control, engine::RectTransform* label = nullptr);
    // With no bar attached: rides on the given bar's feed button. With one attached, whatever the
    // argument: detaches and hides. Nullptr while nothing is attached does nothing.
    static void SetPointerToHUD(zoo::AnimalHUD* animalHUD);

    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Attach(zoo::AnimalHUD& bar);
    void Detach();
    void PointAtControl(const engine::RectTransform& target);
    void SetPointerShown(bool shown);
};

} // namespace zoo
