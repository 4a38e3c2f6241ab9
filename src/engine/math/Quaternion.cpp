/*
 * Composes, blends and measures rotations held as quaternions, and converts them from and to
 * angles and look directions. Public angles are in degrees and become radians only for the
 * trigonometry. The formulas assume unit length, which products keep only up to rounding, so long
 * chains of them need Normalized. Normalized and LookRotation answer degenerate input with the
 * identity instead of dividing by zero.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
} // namespace

// The right operand is applied first, and swapping the operands generally gives a different
// rotation.
Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Equals q * v * inverse(q) for a unit q, using two cross products. For 90 degrees about Z and v =
// (1, 0, 0), t is (0, 1.414, 0), and the sum (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) is (0, 1, 0).
Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    // Rotating a vector uses the quaternion twice, hence half the angle: 180 degrees about Y is
    // (0, 1, 0, 0).
    const float half = deg * DegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// EulerAngles undoes exactly this order, so the two must change together.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
           AngleAxis(zDeg, Vector3::Forward());
}

Quaternion Quaternion::Normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) {
        return Identity();
    }
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f.Magnitude() < 1e-6f) {
        return Identity();
    }
    Vector3 r = Vector3::Cross(up, f);
    if (r.Magnitude() < 1e-6f) {
        // Looking straight along `up`: any right vector perpendicular to forward will do.
        r = Vector3::Cross(std::abs(f.x) < 0.9f ? Vector3::Right() : Vector3::Forward(), f);
    }
    r = r.Normalized();
    // f and r are perpendicular unit vectors, so u is already unit length. It replaces the
    // caller's `up`, which need not be perpendicular to forward.
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves for a component that is well away from zero, s being four times it, so
    // the divisions stay accurate. A half turn about Y has trace -1, which would make s zero here;
    // the m11 branch gets s = 4 and y = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(theta) approach zero, so a normalised straight blend
    // replaces the division below.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    const float sa = std::sin((1 - t) * theta) / std::sin(theta);
    const float sb = std::sin(t * theta) / std::sin(theta);
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

// abs treats q and -q alike, keeping the result within 0 to 180 degrees, and min stops rounding
// from pushing acos out of its domain.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * RadToDeg;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): yaw (Y) * pitch (X) * roll (Z).
    const float sinPitch = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    // asin yields only -90 to 90 degrees, so Euler(120, 0, 0) comes back as about (60, 180, 180),
    // the same rotation in other numbers.
    const float pitch = std::asin(sinPitch);
    const float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    const float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    return {pitch * RadToDeg, yaw * RadToDeg, roll * RadToDeg};
}

} // namespace engine
