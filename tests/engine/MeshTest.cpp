/*
 * Checks the built-in primitive meshes by geometry and the world matrix of a MeshRenderer against
 * its Transform. The first test walks the triangles of every listed shape, adding up face normals
 * and signed volume, so a hole or a wrongly wound face shows without comparing vertex lists. The
 * second places a child under a moved, turned and scaled parent, and expects matrix and transform
 * to send points to the same place.
 */
#include "engine/scene/Mesh.h"

#include "engine/math/Matrix4x4.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace engine;

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
}

TEST(Mesh, PrimitivesAreClosedOutwardFacingSolidsOfTheDocumentedSize) {
    struct Case {
        PrimitiveShape shape;
        float volume;   // 0 for the flat shapes
        Vector3 facing; // what the summed face normals point along (flat shapes only)
        Vector3 extent; // BoundsMax - BoundsMin
    };
    // The volumes follow from a diameter of 1. The sphere has 4/3 · Pi · 0.5^3 = Pi / 6, the
    // cylinder Pi / 4 and the cone a third of that. The capsule is 2 high: a cylinder of height 1
    // plus two half spheres.
    const std::vector<Case> cases = {
        {PrimitiveShape::Box, 1, {}, {1, 1, 1}},
        {PrimitiveShape::Sphere, Pi / 6, {}, {1, 1, 1}},
        {PrimitiveShape::Cylinder, Pi / 4, {}, {1, 1, 1}},
        {PrimitiveShape::Cone, Pi / 12, {}, {1, 1, 1}},
        {PrimitiveShape::Capsule, Pi / 4 + Pi / 6, {}, {1, 2, 1}},
        {PrimitiveShape::Wedge, 0.5f, {}, {1, 1, 1}},
        {PrimitiveShape::Plane, 0, {0, 1, 0}, {1, 0, 1}},
        {PrimitiveShape::Quad, 0, {0, 0, -1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const Mesh& mesh = Mesh::Primitive(c.shape);
        const auto name = Mesh::ShapeName(c.shape);
        // These two are ASSERTs because the loop below reads three indices at a time and uses them
        // for both arrays.
        ASSERT_EQ(mesh.Positions.size(), mesh.Normals.size()) << name;
        ASSERT_EQ(mesh.Indices.size() % 3, 0u) << name;
        EXPECT_EQ(Mesh::ShapeFromName(name), c.shape);
        const Vector3 extent = mesh.BoundsMax - mesh.BoundsMin;
        EXPECT_NEAR(extent.x, c.extent.x, 1e-4f) << name;
        EXPECT_NEAR(extent.y, c.extent.y, 1e-4f) << name;
        EXPECT_NEAR(extent.z, c.extent.z, 1e-4f) << name;

        // A closed surface wound outwards has face normals that cancel and a positive volume
        // (divergence theorem); a missing cap or a flipped face breaks one or the other.
        Vector3 summed;
        float volume = 0;
        for (std::size_t i = 0; i < mesh.Indices.size(); i += 3) {
            const Vector3 a = mesh.Positions[mesh.Indices[i]];
            const Vector3 b = mesh.Positions[mesh.Indices[i + 1]];
            const Vector3 p = mesh.Positions[mesh.Indices[i + 2]];
            // Left unnormalised, the cross product is twice the triangle's area long, so the sum
            // weighs each face by its size.
            const Vector3 face = Vector3::Cross(b - a, p - a);
            // Strictly greater than zero also rejects a triangle without area, whose cross product
            // is the zero vector.
            EXPECT_GT(Vector3::Dot(face, mesh.Normals[mesh.Indices[i]]), 0) << name << " triangle " << i / 3;
            summed += face;
            // The signed volume of the tetrahedron between the origin and this triangle. Parts
            // outside the solid cancel out over a closed surface.
            volume += Vector3::Dot(a, Vector3::Cross(b, p)) / 6;
        }
        if (c.volume > 0) {
            EXPECT_NEAR(summed.Magnitude(), 0, 1e-3f) << name;
            // Flat triangles only approximate a round surface, hence the tolerance of 8 percent of
            // the expected volume.
            EXPECT_NEAR(volume, c.volume, c.volume * 0.08f) << name;
        } else {
            const Vector3 direction = summed.Normalized();
            EXPECT_NEAR(Vector3::Dot(direction, c.facing), 1, 1e-5f) << name;
        }
    }
    EXPECT_FALSE(Mesh::ShapeFromName("box").has_value());
    EXPECT_THROW(Mesh::Build(PrimitiveShape::Sphere, 2), std::invalid_argument);
}

TEST(Mesh, RendererWorldMatrixMatchesTheTransform) {
    Scene scene;
    GameObject& parent = scene.CreateGameObject("island");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // The parent is scaled evenly because an uneven scale above a turned child would add shear.
    parent.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& rock = scene.CreateGameObject("rock", &parent.GetTransform());
    rock.GetTransform().SetLocalPosition({1, 2, 3});
    rock.GetTransform().SetLocalRotation(Quaternion::Euler(30, 0, 10));
    rock.GetTransform().SetLocalScale({1, 0.5f, 3});
    rock.SetLayer(3);
    MeshRenderer& renderer = rock.AddComponent<MeshRenderer>();
    renderer.SetShape(PrimitiveShape::Cone);

    const Matrix4x4 world = renderer.WorldMatrix();
    const Matrix4x4 inverse = world.Inverse();
    // The origin shows the translation alone; the other points bring in rotation and scale.
    for (const Vector3& local : {Vector3{0, 0, 0}, Vector3{0.5f, -0.5f, 0.25f}, Vector3{-1, 2, 1}}) {
        const Vector3 expected = rock.GetTransform().TransformPoint(local);
        const Vector3 actual = world.MultiplyPoint3x4(local);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
        const Vector3 back = inverse.MultiplyPoint(actual);
        EXPECT_NEAR(back.x, local.x, 1e-4f);
        EXPECT_NEAR(back.y, local.y, 1e-4f);
        EXPECT_NEAR(back.z, local.z, 1e-4f);
    }
    EXPECT_EQ(renderer.Layer(), 3);
    // Comparing addresses proves that the renderer uses the shared mesh and not a copy.
    EXPECT_EQ(&renderer.GetMesh(), &Mesh::Primitive(PrimitiveShape::Cone));
    // A scale of 0 flattens the y axis, so there is no matrix that could undo it.
    EXPECT_THROW(Matrix4x4::Scale({1, 0, 1}).Inverse(), std::domain_error);
}
