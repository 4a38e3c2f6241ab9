/*
 * Generates the triangle meshes of the primitive shapes and maps shapes to and from their names.
 * Build picks a recipe per shape: flat-sided solids are put together from polygon faces, round
 * ones by revolving rings of points about Y. Both go through Builder::Triangle, which settles the
 * winding and drops empty triangles. Primitive keeps one mesh per shape; its array and the name
 * table are both indexed by the enum value, so their size and order must follow PrimitiveShape.
 */
#include "engine/scene/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
constexpr int SharedSegments = 16;
constexpr float Pi = std::numbers::pi_v<float>;

struct Builder {
    Mesh mesh;

    // Adds to both arrays together, so a position and its normal share the returned index.
    std::uint32_t Vertex(Vector3 position, Vector3 normal) {
        mesh.Positions.push_back(position);
        mesh.Normals.push_back(normal.Normalized());
        return static_cast<std::uint32_t>(mesh.Positions.size() - 1);
    }

    // Winds the triangle so that it faces along the vertices' normals; drops slivers of no area,
    // which the poles and apexes of revolved shapes produce.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = mesh.Positions;
        // The cross product is perpendicular to the triangle and twice its area long. For the
        // Plane's first triangle it is (0, 1, 0), which agrees with the upward normals, so the
        // order stays; a negative dot product would swap b and c.
        const Vector3 face = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
        if (face.Magnitude() < 1e-9f) {
            return;
        }
        const Vector3 outward = mesh.Normals[a] + mesh.Normals[b] + mesh.Normals[c];
        if (Vector3::Dot(face, outward) < 0) {
            std::swap(b, c);
        }
        mesh.Indices.insert(mesh.Indices.end(), {a, b, c});
    }

    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A flat polygon face (convex, corners in order) with one normal.
    void Face(std::initializer_list<Vector3> corners, Vector3 normal) {
        std::vector<std::uint32_t> ids;
        for (const Vector3& corner : corners) {
            ids.push_back(Vertex(corner, normal));
        }
        // Fans out from the first corner: four corners give triangles 0-1-2 and 0-2-3.
        for (std::size_t i = 1; i + 1 < ids.size(); ++i) {
            Triangle(ids[0], ids[i], ids[i + 1]);
        }
    }

    // One ring of a shape of revolution about Y: radius, height and the normal in the (radial, y) plane.
    struct Ring {
        float radius;
        float y;
        float normalRadial;
        float normalY;
    };

    // Revolves a strip of rings, joining each ring to the next. A ring on the axis whose normal is
    // the axis itself becomes one shared vertex.
    void Revolve(const std::vector<Ring>& strip, int segments) {
        std::vector<std::vector<std::uint32_t>> rings;
        for (const Ring& ring : strip) {
            std::vector<std::uint32_t> ids;
            // Both values must be exactly 0. A cone's apex has radius 0 but a slanted normal, so
            // it keeps one vertex per segment, each with its own normal.
            if (ring.radius == 0 && ring.normalRadial == 0) {
                ids.push_back(Vertex({0, ring.y, 0}, {0, ring.normalY, 0}));
            } else {
                for (int j = 0; j < segments; ++j) {
                    const float angle = 2 * Pi * static_cast<float>(j) / static_cast<float>(segments);
                    const float c = std::cos(angle);
                    const float s = std::sin(angle);
                    ids.push_back(Vertex({ring.radius * c, ring.y, ring.radius * s},
                                         {ring.normalRadial * c, ring.normalY, ring.normalRadial * s}));
                }
            }
            rings.push_back(std::move(ids));
        }
        for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
            const auto& lower = rings[k];
            const auto& upper = rings[k + 1];
            for (int j = 0; j < segments; ++j) {
                const auto at = [segments](const std::vector<std::uint32_t>& ring, int index) {
                    // The index wraps so that the last segment closes the ring: with 16 segments,
                    // 15 joins to 16 % 16 = 0. A one-vertex ring answers with that vertex for each
                    // index, and Triangle then drops the empty half of the quad.
                    return ring.size() == 1 ? ring[0] : ring[static_cast<std::size_t>(index % segments)];
                };
                Quad(at(lower, j), at(lower, j + 1), at(upper, j + 1), at(upper, j));
            }
        }
    }
};

// Appends rings from one latitude to the other, both ends included, on a sphere of radius 0.5.
// With 16 segments there are 4 steps, so 5 rings.
void AddHemisphereRings(std::vector<Builder::Ring>& strip, int segments, float fromDeg, float toDeg,
                        float centreY) {
    const int steps = std::max(2, segments / 4);
    for (int i = 0; i <= steps; ++i) {
        const float lat =
            (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps)) * Pi / 180;
        // In floats the cosine of 90 degrees is not quite 0, but Revolve needs an exact 0 to merge
        // the pole into one vertex.
        const float c = std::abs(std::cos(lat)) < 1e-6f ? 0.0f : std::cos(lat);
        strip.push_back({0.5f * c, centreY + 0.5f * std::sin(lat), c, std::sin(lat)});
    }
}
} // namespace

Mesh Mesh::Build(PrimitiveShape shape, int segments) {
    if (segments < 3) {
        throw std::invalid_argument("a " + std::string(ShapeName(shape)) +
                                    " mesh needs at least 3 segments, got " + std::to_string(segments));
    }
    Builder b;
    constexpr float h = 0.5f;
    switch (shape) {
    case PrimitiveShape::Box:
        b.Face({{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, {1, 0, 0});
        b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {-1, 0, 0});
        b.Face({{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, {0, 1, 0});
        b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
        b.Face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
        b.Face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, {0, 0, -1});
        break;
    case PrimitiveShape::Sphere: {
        std::vector<Builder::Ring> strip;
        // With 16 segments this gives 8 steps and 9 rings, the first and last of them the poles.
        const int steps = std::max(2, segments / 2);
        for (int i = 0; i <= steps; ++i) {
            const float lat = -Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(steps);
            const float c = (i == 0 || i == steps) ? 0.0f : std::cos(lat);
            strip.push_back({h * c, h * std::sin(lat), c, std::sin(lat)});
        }
        b.Revolve(strip, segments);
        break;
    }
    case PrimitiveShape::Cylinder:
        // Side and caps are revolved apart, so the rim has separate vertices for the sideways and
        // the up or down normals and stays a hard edge.
        b.Revolve({{h, -h, 1, 0}, {h, h, 1, 0}}, segments);
        b.Revolve({{h, h, 0, 1}, {0, h, 0, 1}}, segments);
        b.Revolve({{0, -h, 0, -1}, {h, -h, 0, -1}}, segments);
        break;
    case PrimitiveShape::Cone: {
        // The side rises 1 while it moves 0.5 inwards, so its normal leans (1, 0.5).
        const float n = 1 / std::sqrt(1.25f);
        b.Revolve({{h, -h, n, 0.5f * n}, {0, h, n, 0.5f * n}}, segments);
        b.Revolve({{0, -h, 0, -1}, {h, -h, 0, -1}}, segments);
        break;
    }
    case PrimitiveShape::Capsule: {
        std::vector<Builder::Ring> strip;
        // The lower half ends at y = -0.5 and the upper begins at y = 0.5, both with level
        // normals. Revolve joins neighbouring rings, so the strip between them becomes the
        // straight wall.
        AddHemisphereRings(strip, segments, -90, 0, -h);
        AddHemisphereRings(strip, segments, 0, 90, h);
        strip.front().radius = 0;
        strip.front().normalRadial = 0;
        strip.back().radius = 0;
        strip.back().normalRadial = 0;
        b.Revolve(strip, segments);
        break;
    }
    case PrimitiveShape::Wedge: {
        // The ramp falls 1 over a depth of 1, so its normal leans equally up and towards +Z, each
        // about 0.707.
        const float n = 1 / std::sqrt(2.0f);
        b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
        b.Face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, {0, 0, -1});
        b.Face({{-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}}, {0, n, n});
        b.Face({{h, -h, -h}, {h, h, -h}, {h, -h, h}}, {1, 0, 0});
        b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}}, {-1, 0, 0});
        break;
    }
    case PrimitiveShape::Plane:
        b.Face({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}}, {0, 1, 0});
        break;
    case PrimitiveShape::Quad:
        b.Face({{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}}, {0, 0, -1});
        break;
    }
    Mesh& mesh = b.mesh;
    mesh.BoundsMin = mesh.BoundsMax = mesh.Positions.front();
    for (const Vector3& p : mesh.Positions) {
        mesh.BoundsMin = {std::min(mesh.BoundsMin.x, p.x), std::min(mesh.BoundsMin.y, p.y),
                          std::min(mesh.BoundsMin.z, p.z)};
        mesh.BoundsMax = {std::max(mesh.BoundsMax.x, p.x), std::max(mesh.BoundsMax.y, p.y),
                          std::max(mesh.BoundsMax.z, p.z)};
    }
    // The mesh is a member of b, which a plain return would copy; the move hands over its arrays.
    return std::move(b.mesh);
}

const Mesh& Mesh::Primitive(PrimitiveShape shape) {
    // Built once, on the first call, for all eight shapes together; the array is const, so
    // references handed out stay valid.
    static const std::array<Mesh, 8> shared = [] {
        std::array<Mesh, 8> all;
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = Build(static_cast<PrimitiveShape>(i), SharedSegments);
        }
        return all;
    }();
    return shared[static_cast<std::size_t>(shape)];
}

namespace {
constexpr std::array<std::string_view, 8> ShapeNames = {"Box",     "Sphere", "Cylinder", "Cone",
                                                        "Capsule", "Wedge",  "Plane",    "Quad"};
}

std::optional<PrimitiveShape> Mesh::ShapeFromName(std::string_view name) {
    for (std::size_t i = 0; i < ShapeNames.size(); ++i) {
        if (ShapeNames[i] == name) {
            return static_cast<PrimitiveShape>(i);
        }
    }
    return std::nullopt;
}

std::string_view Mesh::ShapeName(PrimitiveShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    // A value outside the enum yields "?", also a negative one, which becomes a huge index.
    return index < ShapeNames.size() ? ShapeNames[index] : std::string_view("?");
}

} // namespace engine
