#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Scene;

// A pose the main camera can take: its object's world position and rotation, plus a field of view.
// The CameraBrain on the main camera shows the enabled virtual camera of highest Priority.
//
// A view narrower than tall (a phone held upright) wants another framing than a landscape one, so a
// camera may carry a portrait pose as well, which such views show instead.
class VirtualCamera : public Component {
public:
    // A placement with its vertical field of view in degrees.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        float fieldOfView = 60;
        // The portrait pose, framed for the upright view.
        bool portrait = false;
    };

    int Priority() const { return priority; }
    // Raising the priority (a higher value than before) marks this camera as the most recently raised,
    // which decides ties; lowering it or setting the same value does not.
    void SetPriority(int value);

    // Vertical field of view in degrees; throws std::invalid_argument outside (0, 180).
    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees);

    // The pose for views narrower than tall, placed in the space of the object's parent as its local
    // placement is (so it moves with what the camera belongs to). Throws std::invalid_argument for a
    // field of view outside (0, 180).
    void SetPortraitPose(Vector3 localPosition, Quaternion localRotation, float fieldOfView);
    bool HasPortraitPose() const { return portraitPose.has_value(); }
    // The world pose a view of this aspect (width / height) shows: the portrait one when there is one
    // and the view is narrower than tall, else the object's own.
    Pose PoseFor(float aspect) const;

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
    std::optional<Pose> portraitPose;
};

} // namespace engine
