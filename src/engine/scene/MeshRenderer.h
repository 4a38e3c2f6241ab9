#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/scene/Component.h"
#include "engine/scene/Mesh.h"

namespace engine {

// Draws one flat-coloured primitive in its object's transform (size it with the local scale). The
// renderer draws the MeshRenderers of active objects that are enabled, on layers the camera renders.
class MeshRenderer : public Component {
public:
    PrimitiveShape Shape() const { return shape; }
    void SetShape(PrimitiveShape value) { shape = value; }
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }

    const Mesh& GetMesh() const { return Mesh::Primitive(shape); }
    // Lower orders are drawn first, whatever their depth: ground pieces lie under everything that
    // stands on them, which sorting large flat triangles by depth alone gets wrong.
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }
    // Local-to-world matrix of the object.
    Matrix4x4 WorldMatrix() const;
    // The render layer of the object.
    int Layer() const;

private:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color = Color::White();
    int sortingOrder = 0;
};

} // namespace engine
