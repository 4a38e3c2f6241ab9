/*
 * Sorts one island's enclosure views by species into the island's own map, and enters their
 * close-up cameras in the map of the one camera priority manager. The work is done by whichever
 * call comes first, the component's start or the game controller's; later calls return at once.
 * The manager must exist by then. Unlocking is separate and needs only the animator.
 */
#include "flow/IslandView.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/CameraPriorityManager.h"
#include "views/EnclosureView.h"

#include <stdexcept>
#include <string>

namespace zoo {

void IslandView::Start() {
    CollectEnclosures();
}

void IslandView::CollectEnclosures() {
    if (collected) {
        return;
    }
    collected = true;
    CameraPriorityManager* manager = CameraPriorityManager::Instance;
    if (manager == nullptr) {
        throw std::logic_error(
            "IslandView \"" + GetGameObject().Name() +
            "\" cannot register its enclosure cameras: the scene has no CameraPriorityManager");
    }
    for (EnclosureView* view : GetComponentsInChildren<EnclosureView>()) {
        islandEnclosures.emplace_back(view);
    }
    for (const engine::Ref<EnclosureView>& view : islandEnclosures) {
        const zoo::AnimalKind kind = view->AnimalKind();
        const std::string kindName(AnimalKindName(kind));
        // An emplace on a taken key keeps the first entry and reports false, so a duplicate throws
        // rather than being dropped unnoticed.
        if (!EnclousuresByAnimal.emplace(kind, view).second) {
            throw std::invalid_argument("IslandView \"" + GetGameObject().Name() + "\" holds two " +
                                        kindName + " enclosure views");
        }
        // The manager's map is shared between islands: a kind on island 0 and again on island 1
        // passes the check above but throws here.
        if (!manager->EnclosureCameras.emplace(kind, view->Camera()).second) {
            throw std::invalid_argument("IslandView \"" + GetGameObject().Name() + "\": the camera of the " +
                                        kindName + " enclosure is registered already");
        }
    }
}

void IslandView::AnimatedUnlock() {
    if (!animator) {
        throw std::logic_error("IslandView \"" + GetGameObject().Name() + "\" has no animator to unlock");
    }
    animator->SetBool("UnlockIsland", true);
}

} // namespace zoo
