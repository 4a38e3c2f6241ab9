/*
 * Keeps one health bar per registered animal view on a shared canvas group. Add reaches the
 * overlay through the static instance, so Start must have run before a bar can be made. The camera
 * handler's zoom events then decide which bars are active and drive the group's alpha and touch
 * flags, while LateUpdate places the chosen species' bars once the alpha has left 0. OnDestroy
 * takes the bars back from the views that still exist.
 */
#include "views/HUDCanvas.h"

#include "engine/anim/TweenRunner.h"
#include "engine/math/Easing.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "flow/EnclosureCameraHandler.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/CanvasMapper.h"

#include <algorithm>
#include <stdexcept>

namespace zoo {

void HUDCanvas::Start() {
    canvasGroup = GetComponent<engine::CanvasGroup>();
    SetHidden();
    instance = this;
    if (EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance) {
        zoomIn = focus->ZoomIn.AddScoped([this](zoo::AnimalKind kind) { OnZoomIn(kind); });
        zoomOut = focus->ZoomOut.AddScoped([this] { OnZoomOut(); });
    }
}

void HUDCanvas::Add(AnimalView& animalView) {
    HUDCanvas* overlay = instance.Get();
    if (!overlay || overlay->BarOf(animalView)) {
        return;
    }
    engine::GameObject& bar = overlay->GetScene().Instantiate(overlay->prefab, &overlay->GetTransform());
    auto* hud = bar.GetComponentInChildren<AnimalHUD>(true);
    auto* rect = bar.GetComponent<engine::RectTransform>();
    if (!hud || !rect) {
        // The new bar is already parented under the overlay, so it is destroyed before throwing;
        // otherwise an unlisted bar would stay on the canvas.
        overlay->GetScene().Destroy(bar);
        throw std::logic_error("HUDCanvas: the health bar template needs an AnimalHUD and a RectTransform");
    }
    overlay->rectTransforms.push_back({&animalView, rect});
    animalView.SetHUD(*hud);
}

engine::RectTransform* HUDCanvas::BarOf(const AnimalView& view) const {
    const auto found = std::find_if(rectTransforms.begin(), rectTransforms.end(),
                                    [&view](const Entry& entry) { return entry.view.Get() == &view; });
    return found == rectTransforms.end() ? nullptr : found->bar.Get();
}

void HUDCanvas::OnZoomIn(zoo::AnimalKind animalKind) {
    choosenAnimal = animalKind;
    for (const Entry& entry : rectTransforms) {
        if (entry.bar) {
            // A bar whose view is gone gets false here and is switched off too.
            entry.bar->GetGameObject().SetActive(entry.view && entry.view->animalKind == animalKind);
        }
    }
    if (!canvasGroup) {
        return;
    }
    // The callback holds its own reference to the group and not the overlay, so it can test
    // whether the group still exists when the fade ends.
    engine::Ref<engine::CanvasGroup> group = canvasGroup;
    tween = engine::TweenRunner::Fade(*canvasGroup, 1, 0.5F);
    tween->SetDelay(0.5F).SetEase(engine::Ease::OutCubic).OnComplete([group] {
        if (group) {
            group->SetInteractable(true);
            group->SetBlocksTouches(true);
        }
    });
}

void HUDCanvas::OnZoomOut() {
    if (tween && tween->IsActive()) {
        tween->Complete();
    }
    // Comes after completing the fade, so that whatever its end switches on is switched off again.
    SetHidden();
}

void HUDCanvas::LateUpdate() {
    if (!canvasGroup || canvasGroup->Alpha() == 0 || !canvas || !camera) {
        return;
    }
    for (const Entry& entry : rectTransforms) {
        if (!entry.bar || !entry.view) {
            continue;
        }
        if (entry.view->animalKind == choosenAnimal) {
            const engine::Transform* anchor = entry.view->HudAnchor();
            const engine::Transform& followed = anchor ? *anchor : entry.view->GetTransform();
            entry.bar->SetAnchoredPosition(
                CanvasMapper::WorldToCanvas(*canvas, followed.Position(), *camera));
        } else {
            // Catches a bar added after the zoom-in, which OnZoomIn never sorted by species.
            entry.bar->GetGameObject().SetActive(false);
        }
    }
}

void HUDCanvas::OnDestroy() {
    // Another overlay may have started since and taken the slot; its registration must survive.
    if (instance.Get() == this) {
        instance.Reset();
    }
    for (const Entry& entry : rectTransforms) {
        if (entry.view) {
            entry.view->SetAnimalHUD(nullptr);
        }
    }
}

void HUDCanvas::SetHidden() {
    if (canvasGroup) {
        canvasGroup->SetAlpha(0);
        canvasGroup->SetInteractable(false);
        canvasGroup->SetBlocksTouches(false);
    }
}

} // namespace zoo
