#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <string_view>
#include <vector>

namespace engine {

// Placement of an object relative to its parent, and the tree of objects.
// World values are computed from the chain of parents (no shear: scales multiply per axis).
class Transform : public Component {
public:
    Vector3 LocalPosition() const { return localPosition; }
    Quaternion LocalRotation() const { return localRotation; }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vector3 v) { localPosition = v; }
    void SetLocalRotation(Quaternion q) { localRotation = q; }
    void SetLocalScale(Vector3 v) { localScale = v; }
    void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    // Turns the object so that its forward (+Z) points along `forward`.
    void LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        SetRotation(Quaternion::LookRotation(forward, up));
    }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up()) {
        LookRotation(worldTarget - Position(), up);
    }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

    Transform* Parent() const { return parent; }
    // Re-parents; with keepWorld the world placement stays, otherwise the local values stay.
    // Throws std::invalid_argument when the new parent is this object or one of its descendants.
    void SetParent(Transform* newParent, bool keepWorld = true);
    std::size_t ChildCount() const { return children.size(); }
    Transform& GetChild(std::size_t index) const;
    const std::vector<Transform*>& Children() const { return children; }
    // A direct child by name, or a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    // Depth-first search of the whole subtree by name; nullptr when absent.
    Transform* FindDeep(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    std::size_t SiblingIndex() const;
    void SetAsLastSibling();
    void SetSiblingIndex(std::size_t index);

private:
    friend class GameObject;
    friend class Scene;
    void DetachFromParent();

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();
    Transform* parent = nullptr;
    std::vector<Transform*> children;
};

} // namespace engine
