#include "views/MapPointer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "views/AnimalHUD.h"
#include "views/CanvasMapper.h"
#include "views/EnclosureView.h"

#include <algorithm>

namespace zoo {

namespace {
// Where the enclosure's pointer points, from the enclosure's position, in world units.
constexpr engine::Vector3 EnclosureOffset{1.5F, 0, 0};
} // namespace

void MapPointer::Start() {
    instance = this;
}

void MapPointer::OnDestroy() {
    if (instance.Get() == this) {
        instance.Reset();
    }
}

void MapPointer::SetPointerToEnclosure(EnclosureView* view) {
    if (instance) {
        instance->enclosureView = view;
    }
}

void MapPointer::SetPointerToControl(engine::RectTransform* target, engine::RectTransform* label) {
    if (instance) {
        instance->control = target;
        instance->controlLabel = label;
    }
}

void MapPointer::SetPointerToHUD(zoo::AnimalHUD* bar) {
    MapPointer* self = instance.Get();
    if (self == nullptr) {
        return;
    }
    if (self->animalHUD) {
        self->Detach();
    } else if (bar) {
        self->Attach(*bar);
    }
}

void MapPointer::Attach(zoo::AnimalHUD& bar) {
    animalHUD = &bar;
    if (!pointer || !bar.feedButton) {
        return;
    }
    engine::Transform& own = pointer->GetTransform();
    // Taking over the button's space: the world placement is not kept.
    own.SetParent(&bar.feedButton->GetTransform(), false);
    constexpr float scale = 0.5F;
    own.SetLocalScale({scale, scale, scale});
    // The arrow's tip just above the button's touch area, however large the layout makes it: the
    // pointer's pivot is its foot, and the arrow stands on it at the height its layout gives.
    float tipAboveFoot = 0;
    if (const engine::Transform* arrow = own.Find("Arrow")) {
        if (const auto* arrowRect = arrow->GetGameObject().GetComponent<engine::RectTransform>()) {
            tipAboveFoot = arrowRect->AnchoredPosition().y * scale;
        }
    }
    float buttonTop = 0;
    if (const auto* buttonRect = bar.feedButton->GetGameObject().GetComponent<engine::RectTransform>()) {
        buttonTop = buttonRect->SizeDelta().y / 2;
    }
    const engine::Vector3 foot = engine::Vector3::Up() * (buttonTop - tipAboveFoot + 2);
    own.SetLocalPosition(foot);
    // UI objects are placed through their anchored position, which stands for the local position here.
    pointer->SetAnchoredPosition({foot.x, foot.y});
    SetPointerShown(true);
}

void MapPointer::Detach() {
    animalHUD.Reset();
    if (!pointer) {
        return;
    }
    engine::Transform* home = canvasScaler ? &canvasScaler->GetTransform() : nullptr;
    engine::Transform& own = pointer->GetTransform();
    const engine::Rect before = pointer->ScreenRect();
    own.SetParent(home, true);
    own.SetLocalScale(engine::Vector3::One());
    // Keep its place on screen: move the anchored position by what re-parenting shifted, in canvas units.
    const engine::Rect after = pointer->ScreenRect();
    if (auto placement = engine::RectTransform::PlacementOf(pointer->GetGameObject());
        placement && placement->PixelsPerUnit.x > 0 && placement->PixelsPerUnit.y > 0) {
        const engine::Vector2 shift = before.Center() - after.Center();
        pointer->SetAnchoredPosition(
            pointer->AnchoredPosition() +
            engine::Vector2{shift.x / placement->PixelsPerUnit.x, shift.y / placement->PixelsPerUnit.y});
    }
    SetPointerShown(false);
}

void MapPointer::LateUpdate() {
    if (animalHUD) {
        return; // riding on the bar: the pointer moves with its button
    }
    if (control) {
        PointAtControl(*control);
        return;
    }
    if (!enclosureView) {
        SetPointerShown(false);
        return;
    }
    SetPointerShown(true);
    if (pointer && canvas && camera) {
        const engine::Vector3 target = enclosureView->GetTransform().Position() + EnclosureOffset;
        pointer->SetAnchoredPosition(CanvasMapper::WorldToCanvas(*canvas, target, *camera));
    }
}

void MapPointer::PointAtControl(const engine::RectTransform& target) {
    const engine::GameObject& object = target.GetGameObject();
    SetPointerShown(object.ActiveInHierarchy() && engine::CanvasGroup::EffectiveAlpha(object) >= 0.5F);
    if (!pointer || !canvas || canvas->ScaleFactor() <= 0) {
        return;
    }
    // The arrow's foot (its pivot) on the middle of the control's top edge, or of its label's.
    const engine::Rect rect = target.ScreenRect();
    engine::Vector2 top{rect.x + rect.width / 2, rect.y + rect.height};
    if (controlLabel && controlLabel->GetGameObject().ActiveInHierarchy()) {
        const engine::Rect label = controlLabel->ScreenRect();
        top.y = std::max(top.y, label.y + label.height);
    }
    pointer->SetAnchoredPosition((top - canvas->PixelRect().Center()) * (1 / canvas->ScaleFactor()));
}

void MapPointer::SetPointerShown(bool shown) {
    if (pointer) {
        pointer->GetGameObject().SetActive(shown);
    }
}

} // namespace zoo
