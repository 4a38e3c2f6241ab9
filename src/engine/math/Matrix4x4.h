#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <array>

namespace engine {

// A 4x4 matrix acting on column vectors (p' = M * p), stored row by row: M(row, column).
// Composition reads right to left: (A * B) * p applies B first.
struct Matrix4x4 {
    std::array<float, 16> Elements{};

    static Matrix4x4 Identity();
    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    // Translate * Rotate * Scale: the local-to-world matrix of a placement.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // Camera space (x right, y up, z forward = depth) to clip space. Vertical field of view in
    // degrees, aspect = width / height. Clip w is the depth, so after the divide x and y run from -1
    // to 1 across the view and z runs from -1 at the near plane to 1 at the far plane.
    // Throws std::invalid_argument for a field of view outside (0, 180), a non-positive aspect, a
    // near plane <= 0 or a far plane <= near.
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);

    float operator()(int row, int column) const {
        return Elements[static_cast<std::size_t>(row * 4 + column)];
    }
    float& operator()(int row, int column) { return Elements[static_cast<std::size_t>(row * 4 + column)]; }

    // The general inverse; throws std::domain_error when the matrix is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transposed() const;

    // Point with w = 1, divided by the resulting w (for projections; w = 0 leaves the point undivided).
    Vector3 MultiplyPoint(Vector3 point) const;
    // Point with w = 1 through the affine part only: cheaper, right for TRS and view matrices.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Direction (w = 0): rotation and scale, no translation.
    Vector3 MultiplyVector(Vector3 direction) const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& m, Vector4 v);
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) = default;
};

} // namespace engine
