#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <map>

namespace engine {
class Animator;
class VirtualCamera;
} // namespace engine

namespace zoo {

// Holds the island-level cameras and one close-up camera per enclosure. The camera brain shows the
// virtual camera of highest priority, so "which view is on screen" is only ever a matter of priorities.
//
// Start order: the scene creates this manager before the game controller, so that InitCams has run
// when the controller sets up island 1's camera.
class CameraPriorityManager : public engine::Component {
public:
    enum class CamState : std::int32_t {
        INIT = 0,
        OVERVIEW = 1,
        ENCLOSURE = 2,
    };

    static inline CameraPriorityManager* Instance = nullptr;

    // The overview camera of the current island; replaced by island 1's camera once it is reached.
    engine::Ref<engine::VirtualCamera> InitialCam;
    engine::Ref<engine::VirtualCamera> OverviewCam;
    // Filled by the island views at their start; a kind is registered once.
    std::map<zoo::AnimalKind, engine::Ref<engine::VirtualCamera>> EnclosureCameras;
    // Set in the scene editor; no operation uses it.
    engine::Ref<engine::Animator> BoxOpenerAnimator;
    // INIT after InitCams, ENCLOSURE after a focus.
    CamState currentCamState = CamState::INIT;

    // InitialCam to 10, OverviewCam to 0 (each when set), state INIT.
    void InitCams();

    // A second manager destroys its own object.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace zoo
