/*
 * Builds, combines, inverts and applies 4x4 transforms for column vectors. A default matrix is all
 * zeros, so the builders start from Identity or fill in each entry they need. Translation sits in
 * the last column, which is why MultiplyPoint3x4 adds that column and MultiplyVector leaves it
 * out. A Perspective matrix has a last row other than 0 0 0 1, so its results need the divide in
 * MultiplyPoint or the full Vector4 product.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace engine {

Matrix4x4 Matrix4x4::Identity() {
    Matrix4x4 m;
    for (int i = 0; i < 4; ++i) {
        m(i, i) = 1;
    }
    return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
    Matrix4x4 m = Identity();
    m(0, 3) = offset.x;
    m(1, 3) = offset.y;
    m(2, 3) = offset.z;
    return m;
}

// Expects a unit quaternion; another length would add distortion. For 90 degrees about Z, z and w
// are both about 0.7071, so the first column becomes (0, 1, 0) and x turns into y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 m = Identity();
    m(0, 0) = 1 - 2 * (y * y + z * z);
    m(0, 1) = 2 * (x * y - z * w);
    m(0, 2) = 2 * (x * z + y * w);
    m(1, 0) = 2 * (x * y + z * w);
    m(1, 1) = 1 - 2 * (x * x + z * z);
    m(1, 2) = 2 * (y * z - x * w);
    m(2, 0) = 2 * (x * z - y * w);
    m(2, 1) = 2 * (y * z + x * w);
    m(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 m = Identity();
    m(0, 0) = scale.x;
    m(1, 1) = scale.y;
    m(2, 2) = scale.z;
    return m;
}

// Scaling the rotation's columns equals multiplying by a scale matrix on the right, which saves
// two full products. With scale (2, 1, 1) only the first column doubles, so the object stretches
// along its own x axis, whichever way it is turned.
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 m = Rotate(rotation);
    for (int row = 0; row < 3; ++row) {
        m(row, 0) *= scale.x;
        m(row, 1) *= scale.y;
        m(row, 2) *= scale.z;
    }
    m(0, 3) = position.x;
    m(1, 3) = position.y;
    m(2, 3) = position.z;
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
    if (!(fieldOfViewDegrees > 0 && fieldOfViewDegrees < 180)) {
        throw std::invalid_argument("perspective field of view must be between 0 and 180 degrees, got " +
                                    std::to_string(fieldOfViewDegrees));
    }
    // An infinite aspect would make m(0, 0) zero and the matrix singular.
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        throw std::invalid_argument("perspective aspect must be positive, got " + std::to_string(aspect));
    }
    if (!(nearPlane > 0 && farPlane > nearPlane)) {
        throw std::invalid_argument("perspective clip planes must satisfy 0 < near < far, got near " +
                                    std::to_string(nearPlane) + " far " + std::to_string(farPlane));
    }
    // Dividing by 360 rather than 180 halves the angle while converting it to radians. A 90 degree
    // view gives f = 1.
    const float f = 1.0f / std::tan(fieldOfViewDegrees * std::numbers::pi_v<float> / 360.0f);
    Matrix4x4 m;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    // With near 1 and far 3 these two entries are 2 and -3: depth 1 gives (2 - 3) / 1 = -1 and
    // depth 3 gives (6 - 3) / 3 = 1. Depth 2 gives 0.5, so the spacing is not linear.
    m(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    m(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    m(3, 2) = 1;
    return m;
}

Matrix4x4 Matrix4x4::Transposed() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t(c, r) = (*this)(r, c);
        }
    }
    return t;
}

// Reduces the 4x8 block [M | I] until its left half is the identity; the right half, having gone
// through the same row steps, is then the inverse.
Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan with partial pivoting, in double so that near-singular view matrices stay accurate.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // A zero on the diagonal does not mean singular: a matrix that swaps x and y has one at
        // (0, 0), and exchanging rows solves it.
        for (int r = col + 1; r < 4; ++r) {
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) {
                pivot = r;
            }
        }
        // The threshold is absolute, so a uniform scale of 1e-13 throws too.
        if (std::abs(a[pivot][col]) < 1e-12) {
            throw std::domain_error("matrix is singular and has no inverse");
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) {
                std::swap(a[pivot][c], a[col][c]);
            }
        }
        // Taken before the loop, which overwrites the pivot itself with 1.
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) {
            a[col][c] *= inv;
        }
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) {
                continue;
            }
            // Copied first, because the loop turns a[r][col] into zero partway through.
            const double k = a[r][col];
            for (int c = 0; c < 8; ++c) {
                a[r][c] -= k * a[col][c];
            }
        }
    }
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m(r, c) = static_cast<float>(a[r][c + 4]);
        }
    }
    return m;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 v = *this * Vector4(p.x, p.y, p.z, 1);
    // A negative w is still divided, so a point behind a perspective camera comes out mirrored in
    // x and y.
    if (v.w == 0) {
        return {v.x, v.y, v.z};
    }
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& m = *this;
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
            m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
            m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
}

// The result takes on the matrix's scale and is not normalised. Surface normals under uneven scale
// need the inverse transpose instead.
Vector3 Matrix4x4::MultiplyVector(Vector3 d) const {
    const Matrix4x4& m = *this;
    return {m(0, 0) * d.x + m(0, 1) * d.y + m(0, 2) * d.z, m(1, 0) * d.x + m(1, 1) * d.y + m(1, 2) * d.z,
            m(2, 0) * d.x + m(2, 1) * d.y + m(2, 2) * d.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a(r, k) * b(k, c);
            }
            m(r, c) = sum;
        }
    }
    return m;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * v.w,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * v.w,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * v.w,
            m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * v.w};
}

} // namespace engine
