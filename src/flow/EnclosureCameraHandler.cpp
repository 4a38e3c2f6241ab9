/*
 * Moves the view between the island and one enclosure by changing camera priorities, and switches
 * the popup, box overlay, top bar and clouds along with it. FocusIn and FocusOut mirror each other
 * and are guarded by isFocused; both reach the camera through SetPriorityOf, which looks it up in
 * CameraPriorityManager. A finished island leaves by the same FocusOut, called from a coroutine.
 */
#include "flow/EnclosureCameraHandler.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/CameraPriorityManager.h"
#include "popups/EnclosurePopUpHandler.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "views/CanvasOpenBoxView.h"
#include "views/TopBarView.h"

#include <stdexcept>
#include <string>

namespace zoo {

namespace {

// Turns a missing scene singleton into an exception that names it, instead of a null dereference
// in the middle of a zoom.
template <class T> T& Required(T* instance, const char* what) {
    if (instance == nullptr) {
        throw std::logic_error(std::string("the camera focus needs the scene's ") + what +
                               ", and there is none");
    }
    return *instance;
}

template <class T> T& Required(const engine::Ref<T>& instance, const char* what) {
    return Required(instance.Get(), what);
}

} // namespace

void EnclosureCameraHandler::Awake() {
    if (Instance != nullptr && Instance != this) {
        GetScene().Destroy(GetGameObject());
        // Without the return, the duplicate would take Instance over from the handler that stays.
        return;
    }
    Instance = this;
    if (!cloudAnimator) {
        throw std::logic_error("EnclosureCameraHandler \"" + GetGameObject().Name() +
                               "\" has no cloudAnimator");
    }
    cloudAnimator->SetBool("Show", true);
}

void EnclosureCameraHandler::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void EnclosureCameraHandler::FocusIn() {
    if (isFocused) {
        return;
    }
    isFocused = true;
    focusedAnimalType = chosenAnimalType;
    // 30 beats both the 10 that InitCams gives the initial camera and the 11 that Game gives
    // island 1's camera.
    SetCameraPrio(30);
    Required(CameraPriorityManager::Instance, "CameraPriorityManager").currentCamState =
        CameraPriorityManager::CamState::ENCLOSURE;
    Required(EnclosurePopUpHandler::Instance, "EnclosurePopUpHandler").ShowPopUp();
    Required(CanvasOpenBoxView::Instance, "CanvasOpenBoxView").FocusIn();
    TopBarView::Hide();
    if (cloudAnimator) {
        cloudAnimator->SetBool("Show", false);
    }
    ZoomIn.Raise(chosenAnimalType);
}

void EnclosureCameraHandler::FocusOut() {
    if (!isFocused) {
        return;
    }
    isFocused = false;
    // The camera that FocusIn raised, not whatever kind a tap wrote since: that one would stay on top.
    const zoo::AnimalKind raised = focusedAnimalType.value_or(chosenAnimalType);
    focusedAnimalType.reset();
    SetPriorityOf(raised, 0);
    // Puts the initial camera back at 10, above the enclosure camera that was just lowered to 0,
    // and the state back to INIT.
    Required(CameraPriorityManager::Instance, "CameraPriorityManager").InitCams();
    Required(EnclosurePopUpHandler::Instance, "EnclosurePopUpHandler").HidePopUp();
    Required(CanvasOpenBoxView::Instance, "CanvasOpenBoxView").FocusOut();
    TopBarView::Show();
    if (cloudAnimator) {
        cloudAnimator->SetBool("Show", true);
    }
    ZoomOut.Raise();
}

void EnclosureCameraHandler::SetCameraPrio(int prio) {
    SetPriorityOf(chosenAnimalType, prio);
}

void EnclosureCameraHandler::SetPriorityOf(zoo::AnimalKind kind, int prio) {
    CameraPriorityManager& manager = Required(CameraPriorityManager::Instance, "CameraPriorityManager");
    const auto found = manager.EnclosureCameras.find(kind);
    // A missing or empty camera only logs, so the rest of the focus still runs while the view
    // stays where it is.
    if (found == manager.EnclosureCameras.end() || !found->second) {
        engine::Log::Warning("No animals to set enclosure camea priority");
        return;
    }
    found->second->SetPriority(prio);
}

void EnclosureCameraHandler::OnIslandFinished(int /*islandIndex*/) {
    // A relaunch on a finished island comes here right after normal play began to fade the counter in.
    Required(CanvasOpenBoxView::Instance, "CanvasOpenBoxView").HideUntilShown();
    StartCoroutine(IslandFinishedSequence());
}

engine::Coroutine EnclosureCameraHandler::IslandFinishedSequence() {
    co_await engine::WaitForSeconds{2};
    // Does nothing if the player has already left; the popup still comes 3 s after the island was
    // finished.
    FocusOut();
    co_await engine::WaitForSeconds{1};
    Required(IslandCompletedPopUpHandler::Instance, "IslandCompletedPopUpHandler").ShowPopUp();
}

} // namespace zoo
