// Mat4: the 4 x 4 matrices the renderer hands its shaders, column-major as GLSL
// reads them. World and view space are right-handed only in name: the engine's
// frames have x right, y up, z forward, so the projections here flip z for clip space.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine::render {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    const float* data() const { return m.data(); }

    // Rotation `q`, then translation `t` (a frame placed in the world).
    static Mat4 Frame(const Quat& q, Vec3 t) {
        Mat4 r;
        const Vec3 x = q.Rotate({1, 0, 0}), y = q.Rotate({0, 1, 0}), z = q.Rotate({0, 0, 1});
        r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
        r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
        r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }
    // World to the frame's own space (the inverse of Frame).
    static Mat4 InverseFrame(const Quat& q, Vec3 t) {
        const Quat inv = q.Inverse();
        const Vec3 o = inv.Rotate(-t);
        return Frame(inv, o);
    }
    // View space (z forward) to clip space, perspective from the vertical field of view.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 r;
        const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
        r.m.fill(0);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
        r.at(3, 2) = 1;
        return r;
    }
    // View space (z forward) to clip space, a box of half sizes hw x hh from nearZ to farZ.
    static Mat4 Orthographic(float hw, float hh, float nearZ, float farZ) {
        Mat4 r;
        r.at(0, 0) = 1 / hw;
        r.at(1, 1) = 1 / hh;
        r.at(2, 2) = 2 / (farZ - nearZ);
        r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
};

}  // namespace engine::render
