// Matrices and quaternion helpers for skeletons: 4 x 4 column-major affine
// matrices (as glTF stores them), joint transforms (translation, rotation,
// scale) and the rotation blends that animation needs, each taking the short way.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine::anim {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    static Mat4 FromTRS(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vec3 TransformVector(Vec3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    // The inverse of an affine matrix; a singular one yields the identity.
    Mat4 AffineInverse() const;
    // The rotation part, with any scale divided out.
    Quat Rotation() const;
};

struct JointTransform {
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Mat4 Matrix() const { return Mat4::FromTRS(translation, rotation, scale); }
};

inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Unit length; a zero quaternion becomes the identity.
Quat Normalize(Quat q);
// Normalised linear blend from a to b (t in 0..1), on the short way round.
Quat Nlerp(const Quat& a, Quat b, float t);
// Spherical blend on the short way round.
Quat Slerp(const Quat& a, Quat b, float t);
// The smallest rotation that turns direction `from` onto direction `to`.
Quat FromTo(Vec3 from, Vec3 to);
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 Normalized(Vec3 v) {
    const float len = Length(v);
    return len > 0 ? v * (1.0f / len) : Vec3{};
}

JointTransform Blend(const JointTransform& a, const JointTransform& b, float t);

}  // namespace engine::anim
