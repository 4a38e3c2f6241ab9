/*
 * Decides what each finger press lands on and keeps the finger tied to that target until it is
 * lifted. Raycast walks canvases and their objects from front to back and stops at the first that
 * TakesTouchAt accepts. OnPressed then files the finger in uiFingers or worldFingers, and the move
 * and release handlers look there instead of choosing a new target. For UI fingers a fresh Raycast
 * tells whether the finger is still over the pressed object, which drives the button's pressed
 * count and the final click.
 */
#include "engine/input/PointerRouter.h"

#include "engine/input/Input.h"
#include "engine/input/WorldPointer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Any one of the three components is enough. An Image that is disabled or not a raycast target
// does not rule the object out, since the other two are still tried.
bool CarriesTouchTarget(const GameObject& object) {
    if (const Image* image = object.GetComponent<Image>();
        image && image->IsEnabled() && image->RaycastTarget()) {
        return true;
    }
    if (const RawImage* raw = object.GetComponent<RawImage>();
        raw && raw->IsEnabled() && raw->RaycastTarget()) {
        return true;
    }
    const Button* button = object.GetComponent<Button>();
    return button && button->IsEnabled();
}

bool InsideHidingPopup(const GameObject& object) {
    // The walk starts at the object itself, so the root of a hiding popup counts as inside it.
    for (const GameObject* o = &object; o; o = o->ParentObject()) {
        if (const Popup* popup = o->GetComponent<Popup>(); popup && popup->IsHiding()) {
            return true;
        }
    }
    return false;
}

// The nearest button on the element or above it within its canvas, if that one can click.
Button* ClickTargetOf(const GameObject& element, const GameObject& canvasObject) {
    for (const GameObject* o = &element; o; o = o->ParentObject()) {
        if (Button* button = o->GetComponent<Button>(); button && button->IsEnabled()) {
            // The nearest enabled button settles the matter: if it cannot be clicked the search
            // ends, and an outer button does not get the click in its place. Disabled buttons are
            // passed over.
            return button->IsInteractableInHierarchy() ? button : nullptr;
        }
        // Tested after the button lookup, so a button on the canvas object itself can still be
        // found.
        if (o == &canvasObject) {
            break;
        }
    }
    return nullptr;
}

bool TakesTouchAt(const GameObject& object, Vector2 screen) {
    const Popup* popup = object.GetComponent<Popup>();
    const bool blockingPopup =
        popup && popup->IsEnabled() && popup->BlocksTouches() && popup->Settings().Modal;
    // A modal popup skips the target, group and alpha checks, so it already blocks touches while
    // it is fading in. Other objects must pass all three.
    if (!blockingPopup) {
        if (!CarriesTouchTarget(object) || !CanvasGroup::IsBlockingTouches(object) ||
            CanvasGroup::EffectiveAlpha(object) <= 0) {
            return false;
        }
    }
    // Applies to both kinds, so a modal popup stops blocking its canvas as soon as it begins to
    // hide.
    if (InsideHidingPopup(object)) {
        return false;
    }
    if (blockingPopup) {
        // Modal: the whole canvas, whatever size the pop animation gives the popup now.
        const Canvas* canvas = Canvas::Of(object);
        return canvas && canvas->PixelRect().Contains(screen);
    }
    const auto placement = RectTransform::PlacementOf(object);
    return placement && placement->ScreenRect.Contains(screen);
}
} // namespace

PointerHit PointerRouter::Raycast(const Scene& scene, Vector2 screen) {
    const std::vector<Canvas*> canvases = Canvas::InDrawOrder(scene);
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        const std::vector<GameObject*> objects = (*canvas)->ObjectsInDrawOrder();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (TakesTouchAt(**it, screen)) {
                // An element can be hit without a click target. The touch then stops here and does
                // not fall through to objects behind it or to the world.
                return {*it, ClickTargetOf(**it, (*canvas)->GetGameObject())};
            }
        }
    }
    return {};
}

std::optional<Vector2> PointerRouter::ScreenPoint(const GameObject& element) {
    const auto placement = RectTransform::PlacementOf(element);
    return placement ? std::optional<Vector2>(placement->ScreenRect.Center()) : std::nullopt;
}

bool PointerRouter::IsOnScreen(const GameObject& element) {
    // Checked first because the placement and alpha tests below do not look at activity or pending
    // destruction.
    if (!element.ActiveInHierarchy() || element.IsDestroyRequested()) {
        return false;
    }
    const Canvas* canvas = Canvas::Of(element);
    const auto point = ScreenPoint(element);
    return canvas && point && CanvasGroup::EffectiveAlpha(element) > 0 &&
           canvas->PixelRect().Contains(*point);
}

GameObject* PointerRouter::PressedElement(int fingerId) const {
    auto it = uiFingers.find(fingerId);
    return it == uiFingers.end() ? nullptr : it->second.element.Get();
}

void PointerRouter::Awake() {
    GameObject& object = GetGameObject();
    Input* input = object.GetComponent<Input>();
    if (!input) {
        input = &object.AddComponent<Input>();
    }
    pressed = input->FingerPressed.AddScoped([this](int id, Vector2 p) { OnPressed(id, p); });
    moved = input->FingerMoved.AddScoped([this](int id, Vector2 p) { OnMoved(id, p); });
    released = input->FingerReleased.AddScoped([this](int id, Vector2 p) { OnReleased(id, p); });
    // Finds or adds the world pointer now instead of at the first press that misses the UI.
    World();
}

WorldPointer* PointerRouter::World() {
    // The cached reference is looked up again whenever it is empty, and a WorldPointer already in
    // the scene is preferred over adding one.
    if (!world) {
        world = WorldPointer::Of(GetScene());
        if (!world) {
            world = &GetGameObject().AddComponent<WorldPointer>();
        }
    }
    return world.Get();
}

void PointerRouter::SetOver(UiFinger& finger, bool over) {
    // Acting on changes alone keeps the count balanced: each finger adds at most one. With two
    // fingers on a button the count is 2, and when one slides off it falls to 1.
    if (finger.over == over) {
        return;
    }
    finger.over = over;
    if (Button* button = finger.button.Get()) {
        button->pressingFingers += over ? 1 : -1;
    }
}

void PointerRouter::OnPressed(int fingerId, Vector2 screen) {
    const PointerHit hit = Raycast(GetScene(), screen);
    if (!hit.Element) {
        WorldPointer* pointer = World();
        // The pointer is stored per finger, so later moves and the release reach the one that
        // received the press, even if World() would return another by then.
        worldFingers[fingerId] = pointer;
        pointer->Press(fingerId, screen);
        return;
    }
    // Starts with over as false so that the SetOver call below sees a change and counts this
    // finger on the button.
    UiFinger finger{hit.Element, hit.ClickTarget, false};
    SetOver(finger, true);
    uiFingers[fingerId] = std::move(finger);
}

void PointerRouter::OnMoved(int fingerId, Vector2 screen) {
    if (auto it = uiFingers.find(fingerId); it != uiFingers.end()) {
        UiFinger& finger = it->second;
        if (finger.button) {
            // A full Raycast is used, not a rectangle test, so the finger also counts as off the
            // button when something else now covers it. Sliding back on restores the pressed
            // state.
            SetOver(finger, Raycast(GetScene(), screen).Element == finger.element.Get());
        }
        return;
    }
    if (auto it = worldFingers.find(fingerId); it != worldFingers.end()) {
        if (WorldPointer* pointer = it->second.Get()) {
            pointer->Move(fingerId, screen);
        }
    }
}

void PointerRouter::OnReleased(int fingerId, Vector2 screen) {
    if (auto it = uiFingers.find(fingerId); it != uiFingers.end()) {
        // The record is taken out of the map before any event is raised, so PressedElement already
        // returns nullptr for this finger inside click listeners.
        UiFinger finger = std::move(it->second);
        uiFingers.erase(it);
        // Runs before the early return and the click test, so the finger's share of the pressed
        // count is given back whether or not a click follows.
        SetOver(finger, false);
        Button* button = finger.button.Get();
        if (!button) {
            return;
        }
        const PointerHit hit = Raycast(GetScene(), screen);
        // Both must match. A button that became non-interactable during the hold yields no click
        // target, so it does not click, whereas a finger that slid off and came back still does.
        if (hit.Element == finger.element.Get() && hit.ClickTarget == button) {
            ButtonClicked.Raise(*button);
            button->OnClick.Raise();
        }
        return;
    }
    if (auto it = worldFingers.find(fingerId); it != worldFingers.end()) {
        // Copied first because erasing the entry destroys the stored reference. The finger is thus
        // forgotten here before the world pointer hears of the release.
        Ref<WorldPointer> pointer = it->second;
        worldFingers.erase(it);
        if (pointer) {
            pointer->Release(fingerId, screen);
        }
    }
}

} // namespace engine
