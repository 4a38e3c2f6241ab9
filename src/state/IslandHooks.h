#pragma once

#include <functional>

namespace zoo {

class EnclosureData;

// The scene singletons outside state/ that HookIslands joins to every island: the camera focus
// (EnclosureCameraHandler.Instance, flow/) and the enclosure-completed popup
// (EnclosureCompletedPopUpHandler.Instance, popups/). Each fills its slot when its Instance is created
// and empties it when it goes, so the model never includes them. HookIslands subscribes forwarders to
// these slots in the game's order (camera focus, completion popup, analytics): a slot filled after the
// islands were hooked is still reached, and an empty one is skipped.
class IslandHooks {
public:
    struct CameraFocusSlot {
        std::function<void(int islandIndex)> OnIslandFinished;
    };
    struct CompletionPopUpSlot {
        std::function<void(EnclosureData& data)> OnEnclosureCompleted;
    };

    IslandHooks() = delete;

    static inline CameraFocusSlot EnclosureCameraHandler;
    static inline CompletionPopUpSlot EnclosureCompletedPopUpHandler;
};

} // namespace zoo
