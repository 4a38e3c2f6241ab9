#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zoo {

// The message of the error raised when the catalogue has no popup under a handler's name.
inline constexpr std::string_view PopUpNotFoundMessage = "Where the f is Pop Up???";

// Raised by TryGetPopUp when the catalogue holds no popup under the handler's PopUpName. It ends the
// operation that asked for the popup; the frame loop reports it and goes on with the next frame.
class PopUpNotFoundError : public std::runtime_error {
public:
    explicit PopUpNotFoundError(std::string popUpName)
        : std::runtime_error(std::string(PopUpNotFoundMessage)), name(std::move(popUpName)) {}
    // The PopUpName that was looked up.
    const std::string& PopUpName() const { return name; }

private:
    std::string name;
};

// The generic base of every popup handler. T is the concrete handler itself, so each handler type has
// its own Instance:
//   class NoFoodPopUpHandler : public PopUpHandler<NoFoodPopUpHandler> { ... };
//
// Creation (Awake): the first live handler of a type becomes Instance; a second one destroys its own
// scene object (at the end of the frame). Both run PostAwake, where subclasses set PopUpName.
//
// The popup is looked up by name on the first show and again whenever the popup held has gone
// (destroyed, or hidden and due to be destroyed by the catalogue), so one handler can show any number of
// fresh popup instances. Subclasses fetch their view from the popup's object after the base ShowPopUp.
template <class T> class PopUpHandler : public engine::Component {
public:
    // The one live handler of this type; reads empty before it is created and once it is destroyed.
    static inline engine::Ref<T> Instance;

    // Runs the creation rule above; subclasses hook in through PostAwake.
    void Awake() final {
        T* self = static_cast<T*>(this);
        if (!Instance) {
            Instance = self;
        } else if (Instance.Get() != self) {
            GetScene().Destroy(GetGameObject());
        }
        PostAwake();
    }

    // Hook for the subclass, run at creation; the base does nothing.
    virtual void PostAwake() {}

    // Looks the popup up (TryGetPopUp) and shows it, animated.
    virtual void ShowPopUp() {
        TryGetPopUp();
        popUp->Show(false);
    }

    // Hides the popup, animated, if it is live and not hidden; otherwise nothing.
    virtual void HidePopUp() {
        if (engine::Popup* live = LivePopUp(); live && !live->IsHidden()) {
            live->Hide(false);
        }
    }

    // Makes popUp refer to the live popup named PopUpName: the one held if it is still live, else the
    // catalogue's. Throws PopUpNotFoundError ("Where the f is Pop Up???") when there is none; popUp then
    // stays empty, so the next call looks up again.
    void TryGetPopUp() {
        if (LivePopUp()) {
            return;
        }
        popUp.Reset();
        if (auto* catalogue = GetScene().template FindObjectOfType<engine::PopupCatalogue>(true)) {
            popUp = catalogue->Get(PopUpName);
        }
        if (!LivePopUp()) {
            popUp.Reset();
            throw PopUpNotFoundError(PopUpName);
        }
    }

protected:
    // The popup held, if it is still live: not destroyed and not due to be destroyed after hiding.
    engine::Popup* LivePopUp() const {
        engine::Popup* held = popUp.Get();
        if (!held || held->GetGameObject().IsDestroyRequested()) {
            return nullptr;
        }
        return held;
    }

    // The view component of type V on the live popup's object or below it. A popup without one is an
    // error of the scene: std::logic_error naming the popup.
    template <class V> V& ViewOnPopUp(std::string_view viewName) const {
        engine::Popup* live = LivePopUp();
        V* view = live ? live->GetGameObject().template GetComponentInChildren<V>(true) : nullptr;
        if (!view) {
            throw std::logic_error("popup \"" + PopUpName + "\" carries no " + std::string(viewName));
        }
        return *view;
    }

    // The catalogue name; "PopUp" until the subclass names its popup in PostAwake.
    std::string PopUpName = "PopUp";
    // The popup this handler drives; empty until the first lookup, and reads empty once destroyed.
    engine::Ref<engine::Popup> popUp;
};

} // namespace zoo
