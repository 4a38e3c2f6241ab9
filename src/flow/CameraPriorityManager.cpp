/*
 * Registers one live manager and puts the two island-level cameras back to their resting
 * priorities; the enclosure cameras are left untouched here, so whoever raised one has to lower it
 * as well.
 */
#include "flow/CameraPriorityManager.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/VirtualCamera.h"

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
