/*
 * Keeps one manager reachable through Instance and, at Start, gives the initial camera precedence
 * over the overview camera.
 */
#include "flow/CameraPriorityManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"

namespace zoo {

void CameraPriorityManager::Awake() {
    if (Instance == nullptr) {
        Instance = this;
    } else if (Instance != this) {
        GetScene().Destroy(GetGameObject());
    }
}

void CameraPriorityManager::Start() {
    InitCams();
}

void CameraPriorityManager::OnDestroy() {
    // A duplicate turned away in Awake must not clear the pointer to the manager that stays.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void CameraPriorityManager::InitCams() {
    if (InitialCam) {
        InitialCam->SetPriority(10);
    }
    if (OverviewCam) {
        OverviewCam->SetPriority(0);
    }
    currentCamState = CamState::INIT;
}

} // namespace zoo
