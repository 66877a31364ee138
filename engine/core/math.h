// Small vector, rotation and colour types for transforms, colliders and UI.
// Rotations are unit quaternions; Euler angles are in degrees and follow the
// engine's convention: a rotation about Z first, then X, then Y.
#pragma once

#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
};

constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat AxisAngle(Vec3 axis, float degrees);
    static Quat Euler(Vec3 degrees);  // Z, then X, then Y
    Vec3 ToEuler() const;             // degrees, each in [0, 360)
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Free, so that a value that reads as a Quat (a local rotation) composes too.
    friend Quat operator*(const Quat& a, const Quat& b);
    Vec3 Rotate(Vec3 v) const;
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    const float half = degrees * kDegToRad * 0.5f;
    const float s = std::sin(half);
    const float len = Length(axis);
    if (len == 0) return {};
    return {axis.x / len * s, axis.y / len * s, axis.z / len * s, std::cos(half)};
}

inline Quat operator*(const Quat& a, const Quat& o) {
    return {a.w * o.x + a.x * o.w + a.y * o.z - a.z * o.y, a.w * o.y - a.x * o.z + a.y * o.w + a.z * o.x,
            a.w * o.z + a.x * o.y - a.y * o.x + a.z * o.w, a.w * o.w - a.x * o.x - a.y * o.y - a.z * o.z};
}

inline Vec3 Quat::Rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

inline Quat Quat::Euler(Vec3 d) {
    return AxisAngle({0, 1, 0}, d.y) * AxisAngle({1, 0, 0}, d.x) * AxisAngle({0, 0, 1}, d.z);
}

inline Vec3 Quat::ToEuler() const {
    // Inverse of Euler(): R = Ry * Rx * Rz, read off the rotation matrix in double
    // precision. Only when X is within a hair of +-90 degrees (where Y and Z turn
    // about the same axis) is Z taken as 0; the rotation is exact either way.
    const double qx = x, qy = y, qz = z, qw = w;
    const double sinX = 2.0 * (qw * qx - qy * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy), m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz), m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    float ex, ey, ez;
    if (cosX < 1e-5) {
        ex = std::copysign(kPi / 2, static_cast<float>(sinX));
        ey = static_cast<float>(std::atan2(2.0 * (qw * qy - qx * qz), 1.0 - 2.0 * (qy * qy + qz * qz)));
        ez = 0;
    } else {
        ex = static_cast<float>(std::atan2(sinX, cosX));
        ey = static_cast<float>(std::atan2(m02, m22));
        ez = static_cast<float>(std::atan2(m10, m11));
    }
    auto wrap = [](float rad) {
        float deg = rad * kRadToDeg;
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return std::round(deg * 1000.0f) / 1000.0f;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace engine
