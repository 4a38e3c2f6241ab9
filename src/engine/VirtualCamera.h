#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

class Scene;

// A pose the main camera can take: its object's world position and rotation, plus a field of view.
// The CameraBrain on the main camera shows the enabled virtual camera of highest Priority.
class VirtualCamera : public Component {
public:
    int Priority() const { return priority; }
    // Raising the priority (a higher value than before) marks this camera as the most recently raised,
    // which decides ties; lowering it or setting the same value does not.
    void SetPriority(int value);

    // Vertical field of view in degrees; throws std::invalid_argument outside (0, 180).
    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees);

    // Grows every time a camera is raised or enabled; the larger one wins a tie of priorities.
    std::uint64_t RaisedOrder() const { return raisedOrder; }

    // Enabled virtual cameras on active objects of a scene, in no particular order.
    static std::vector<VirtualCamera*> AllCameras(const Scene& scene);

    ~VirtualCamera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int priority = 10;
    float fieldOfView = 60;
    std::uint64_t raisedOrder = 0;
};

} // namespace engine
