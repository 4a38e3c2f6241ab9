#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <optional>

namespace engine {

class Button;
class GameObject;
class Input;
class Scene;
class WorldPointer;

// What a press at a screen point would land on.
struct PointerHit {
    // The topmost UI object that takes the press; nullptr when the press goes to the world.
    GameObject* Element = nullptr;
    // The button that would click: the nearest Button on the element or its ancestors within its canvas,
    // when that button is interactable; nullptr otherwise (the press is then only swallowed).
    Button* ClickTarget = nullptr;
};

// Routes the fingers of the scene's Input: a press goes to the topmost UI object under the finger
// that takes touches; a release over the same object clicks its button; a press that no UI object takes
// goes to the world, with that finger's moves and release (WorldPointer).
//
// An object takes touches when it is active, below an enabled canvas, inside its screen rectangle at the
// point, its canvas groups block touches and their alpha is above 0, and it carries an enabled Image or
// RawImage that is a raycast target, or an enabled Button. The root of a popup that is showing or
// visible takes every touch on its canvas that its contents do not, whatever its alpha and scale (popups
// are modal); nothing inside a hiding popup takes touches. Topmost: canvases by descending sort order (ties:
// the later-created first), and within a canvas the reverse of its draw order (children over parents, later
// siblings over earlier ones).
//
// One per scene. It uses the Input on its own object and the scene's WorldPointer, adding either to its
// own object when missing.
class PointerRouter : public Component {
public:
    // What a press at a screen point would land on now.
    static PointerHit Raycast(const Scene& scene, Vector2 screen);
    // The centre of an object's screen rectangle; nullopt when it is not below a canvas.
    static std::optional<Vector2> ScreenPoint(const GameObject& element);
    // Whether a finger could see it: active, below an enabled canvas, canvas groups' alpha above 0, and
    // the centre of its rectangle inside its canvas's pixel rectangle. (Something else may cover it.)
    static bool IsOnScreen(const GameObject& element);

    // The UI object a finger pressed, while that finger is down; nullptr for a world finger or one
    // that is up.
    GameObject* PressedElement(int fingerId) const;

    // Every click, just before the button's own OnClick (the tap a player hears, whatever it does).
    Event<Button&> ButtonClicked;

    void Awake() override;

private:
    struct UiFinger {
        Ref<GameObject> element;
        Ref<Button> button;
        bool over = false;
    };

    void OnPressed(int fingerId, Vector2 screen);
    void OnMoved(int fingerId, Vector2 screen);
    void OnReleased(int fingerId, Vector2 screen);
    WorldPointer* World();
    void SetOver(UiFinger& finger, bool over);

    std::map<int, UiFinger> uiFingers;
    std::map<int, Ref<WorldPointer>> worldFingers;
    Ref<WorldPointer> world;
    ScopedConnection pressed, moved, released;
};

} // namespace engine
