/*
 * Computes world placement on demand from the chain of parents and keeps the links of the object
 * tree consistent. What is stored is local to the parent, so moving an ancestor needs no update
 * below it, and world setters convert back through the parent. SetParent changes both sides of a
 * link, the child's parent pointer and the parent's list of children, then tells the scene if the
 * object's activity changed.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// An axis with zero scale gives 0 instead of infinity or NaN: (4, 3, 5) by (2, 0, 1) becomes (2,
// 0, 5).
Vector3 SafeDivide(Vector3 a, Vector3 b) {
    auto div = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}
} // namespace

Vector3 Transform::Position() const {
    // Recurses to the root, since TransformPoint asks the parent for its own Position. Under an
    // unrotated parent at x = 10 with scale 2, local x = 1 lands at 12.
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

Quaternion Transform::Rotation() const {
    return parent ? parent->Rotation() * localRotation : localRotation;
}

Vector3 Transform::LossyScale() const {
    return parent ? Vector3::Scale(parent->LossyScale(), localScale) : localScale;
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quaternion world) {
    // World is parent * local, so the parent's inverse goes on the left. Normalizing keeps
    // rounding errors from building up over repeated sets.
    localRotation = parent ? (parent->Rotation().Inverse() * world).Normalized() : world;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse order: offset, rotation, scale. An axis flattened by zero
    // scale cannot be recovered and comes back as 0.
    return SafeDivide(Rotation().Inverse() * (world - Position()), LossyScale());
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent) {
        return;
    }
    // A cycle would make the walks up the parents endless. The test comes before any change, so a
    // throw leaves the tree as it was.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        throw std::invalid_argument("cannot parent \"" + GetGameObject().Name() + "\" under itself");
    }
    // Read these before relinking, because they are computed from the old parents.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = GetGameObject().ActiveInHierarchy();
    DetachFromParent();
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
    }
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // World scale 2 under a parent of scale 4 becomes local scale 0.5.
        localScale = parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale;
    }
    // Compared only once the links are final, so the scene sees the new tree when it is notified.
    if (wasActive != GetGameObject().ActiveInHierarchy()) {
        GetScene().OnActivityChanged(GetGameObject());
    }
}

void Transform::DetachFromParent() {
    if (parent) {
        std::erase(parent->children, this);
        parent = nullptr;
    }
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= children.size()) {
        throw std::out_of_range("child index " + std::to_string(index) + " of \"" + GetGameObject().Name() +
                                "\" out of range");
    }
    return *children[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        // Without a slash the count is npos, which takes the whole rest. The first child of that
        // name is followed with no backtracking to a later namesake. An empty path yields this
        // transform itself.
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children) {
            if (child->GetGameObject().Name() == part) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* child : children) {
        // A child is tested before its own subtree, so a deep match under the first child beats a
        // direct match on the second.
        if (child->GetGameObject().Name() == name) {
            return child;
        }
        if (Transform* found = child->FindDeep(name)) {
            return found;
        }
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = parent; t; t = t->parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t Transform::SiblingIndex() const {
    if (!parent) {
        return 0;
    }
    return static_cast<std::size_t>(std::find(parent->children.begin(), parent->children.end(), this) -
                                    parent->children.begin());
}

void Transform::SetAsLastSibling() {
    if (parent) {
        std::erase(parent->children, this);
        parent->children.push_back(this);
    }
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (!parent) {
        return;
    }
    std::erase(parent->children, this);
    // Clamped after the removal, so the index is the final position: moving A to 1 in A, B, C
    // gives B, A, C, and a too large index puts it last.
    index = std::min(index, parent->children.size());
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index), this);
}

} // namespace engine
