#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/Object.h"
#include "state/AnimalKind.h"

#include <optional>

namespace engine {
class Animator;
class VirtualCamera;
} // namespace engine

namespace zoo {

// Zooms the view into one enclosure and back out, shows and hides the interface that belongs to each
// view, and runs the short sequence that follows a finished island.
//
// Callers write chosenAnimalType (an enclosure tap, an opened box, the feed-animals popup) and then call
// FocusIn. FocusOut lowers the camera that FocusIn raised, even when chosenAnimalType was changed while
// focused (a tap on a neighbouring enclosure), so leaving always returns to the island.
//
// The controller hooks OnIslandFinished to every island.
class EnclosureCameraHandler : public engine::Component {
public:
    static inline EnclosureCameraHandler* Instance = nullptr;

    // Set in the scene editor; no operation uses it.
    engine::Ref<engine::VirtualCamera> vcam;
    // Not read by any operation: focusing uses 30.
    int prioToSet = 20;
    // The enclosure to focus; written by the callers before FocusIn, read by the enclosure popup.
    zoo::AnimalKind chosenAnimalType = zoo::AnimalKind::Zebra;
    // The clouds over the islands, bool "Show".
    engine::Ref<engine::Animator> cloudAnimator;

    // Raised at the end of a focus, with the focused kind.
    engine::Event<zoo::AnimalKind> ZoomIn;
    // Raised at the end of a focus out.
    engine::Event<> ZoomOut;

    zoo::AnimalKind ChosenAnimal() const { return chosenAnimalType; }
    bool IsFocused() const { return isFocused; }
    // While true an enclosure tap does not focus; the box opening view sets it while a box is open.
    bool BlockEnclosureFocus() const { return blockEnclosureFocus; }
    void SetBlockEnclosureFocus(bool value) { blockEnclosureFocus = value; }

    // Zooms into the enclosure of chosenAnimalType; does nothing while focused.
    void FocusIn();
    // Zooms back to the island; does nothing (raises nothing) while not focused.
    void FocusOut();
    // The priority of chosenAnimalType's enclosure camera; a warning and no change when it has none.
    void SetCameraPrio(int prio);
    void SetAnimalKind(zoo::AnimalKind animal) { chosenAnimalType = animal; }
    // Hides the box counter at once, stopping a fade-in still running, then 2 s later leaves the enclosure
    // and 1 s after that shows the island-completed popup. The index is not used.
    void OnIslandFinished(int islandIndex);

    // A second handler destroys its own object.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Coroutine IslandFinishedSequence();
    void SetPriorityOf(zoo::AnimalKind kind, int prio);

    bool isFocused = false;
    bool blockEnclosureFocus = false;
    // The enclosure whose camera FocusIn raised; empty while not focused.
    std::optional<zoo::AnimalKind> focusedAnimalType;
};

} // namespace zoo
