#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Button;
class CanvasGroup;

// The life of a popup instance on screen:
//   Hidden  -> Show -> Showing (the show animation runs) -> Visible (shown and settled)
//   Showing or Visible -> Hide -> Hiding (the hide animation runs) -> Hidden
// An instant Show or Hide, or one with a zero duration, skips the animation. Show while hiding and
// Hide while showing turn the animation round from where it is. Hiding counts as neither hidden,
// showing nor visible.
enum class PopupState { Hidden, Showing, Visible, Hiding };

// Per popup name, set when it is registered in the catalogue.
struct PopupSettings {
    // Destroyed (at the end of the frame) once hidden, instead of kept, switched off, for the next show.
    bool DestroyAfterHide = false;
    float ShowSeconds = 0.3f; // game time; 0 shows at once
    float HideSeconds = 0.2f;
    // A modal popup takes every touch on its canvas while it is up; a non-modal one (an information
    // card beside the play area) only those on its own rectangle.
    bool Modal = true;
};

// The root component of a popup instance made by the PopupCatalogue. The popup animates its own
// CanvasGroup's alpha and its object's local scale (a fade with a small pop); its views are components
// on its object and below, fetched through GetGameObject().
//
// While Showing or Visible the popup takes every touch on its canvas that nothing of its own takes, so
// what lies under it cannot be touched (popups are modal); while Hiding nothing in it takes touches. A hidden
// popup's object is switched off. Each Show puts it on top of the popups of its canvas.
class Popup : public Component {
public:
    // The catalogue name.
    const std::string& Name() const { return name; }
    PopupState State() const { return state; }
    bool IsHidden() const { return state == PopupState::Hidden; }
    bool IsShowing() const { return state == PopupState::Showing; }
    bool IsVisible() const { return state == PopupState::Visible; }
    bool IsHiding() const { return state == PopupState::Hiding; }
    // Showing or visible: the popup is on screen and holds the touches under it.
    bool BlocksTouches() const { return IsShowing() || IsVisible(); }
    const PopupSettings& Settings() const { return settings; }

    // Animations run by game time from the next frame. Show on a popup that was destroyed after hiding
    // throws std::logic_error: fetch a new one from the catalogue.
    void Show(bool instant = false);
    void Hide(bool instant = false);

    // The buttons of the popup on objects of that name, inactive ones included, depth first.
    std::vector<Button*> FindButtons(std::string_view buttonName) const;
    // The index-th of them, or nullptr.
    Button* FindButton(std::string_view buttonName, std::size_t index = 0) const;

    void Update() override;
    // While it shows or hides: its animation changes it every frame.
    std::optional<double> SecondsToNextChange() const override;

private:
    friend class PopupCatalogue;

    void Apply();
    void FinishHide();

    std::string name;
    PopupSettings settings;
    PopupState state = PopupState::Hidden;
    float progress = 0; // 0 hidden .. 1 shown
    std::int64_t changedFrame = -1;
    Ref<CanvasGroup> group;
};

} // namespace engine
