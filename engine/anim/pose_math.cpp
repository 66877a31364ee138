/*
 * Builds, multiplies, inverts and decomposes column-major affine matrices, and blends rotations
 * held as quaternions. Degenerate input gives the identity instead of NaN in the inverse, in
 * Normalize and in FromTo for zero vectors. Blends and conversions end in Normalize, which keeps
 * rounding from building up over repeated use.
 */
#include "engine/anim/pose_math.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

Mat4 Mat4::FromTRS(Vec3 t, Quat r, Vec3 s) {
    const float x = r.x, y = r.y, z = r.z, w = r.w;
    Mat4 o;
    // Each row of this list is one matrix column: a rotated axis times its scale, then the
    // translation.
    o.m = {(1 - 2 * (y * y + z * z)) * s.x, 2 * (x * y + z * w) * s.x, 2 * (x * z - y * w) * s.x, 0,
           2 * (x * y - z * w) * s.y, (1 - 2 * (x * x + z * z)) * s.y, 2 * (y * z + x * w) * s.y, 0,
           2 * (x * z + y * w) * s.z, 2 * (y * z - x * w) * s.z, (1 - 2 * (x * x + y * y)) * s.z, 0,
           t.x, t.y, t.z, 1};
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] + m[8 + row] * o.m[c * 4 + 2] +
                               m[12 + row] * o.m[c * 4 + 3];
    return r;
}

Mat4 Mat4::AffineInverse() const {
    // Inverse of the upper 3 x 3 by cofactors, then the translation moved back.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // The determinant is the product of the scales: a uniform 0.00001 gives 1e-15 and so the
    // identity. The negated test catches NaN too.
    if (!(std::fabs(det) > 1e-12f)) return {};
    const float k = 1.0f / det;
    Mat4 r;
    r.m = {A * k, B * k, C * k, 0,
           -(b * i - c * h) * k, (a * i - c * g) * k, -(a * h - b * g) * k, 0,
           (b * f - c * e) * k, -(a * f - c * d) * k, (a * e - b * d) * k, 0,
           0, 0, 0, 1};
    // The inverse must undo the translation after the linear part: with scale 2 and translation 6
    // it halves and then moves by -3.
    const Vec3 t = r.TransformVector(Translation());
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
}

Quat Mat4::Rotation() const {
    Vec3 cx{m[0], m[1], m[2]}, cy{m[4], m[5], m[6]}, cz{m[8], m[9], m[10]};
    cx = Normalized(cx);
    cy = Normalized(cy);
    cz = Normalized(cz);
    const float trace = cx.x + cy.y + cz.z;
    Quat q;
    // Each branch takes the root for a component that is well away from zero, because the others
    // are divided by it. The identity has trace 3, so s is 4 and w is 1; half a turn about x has
    // trace -1 and goes to the next branch, where x is 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(cy.z - cz.y) / s, (cz.x - cx.z) / s, (cx.y - cy.x) / s, 0.25f * s};
    } else if (cx.x > cy.y && cx.x > cz.z) {
        const float s = std::sqrt(1.0f + cx.x - cy.y - cz.z) * 2;
        q = {0.25f * s, (cy.x + cx.y) / s, (cz.x + cx.z) / s, (cy.z - cz.y) / s};
    } else if (cy.y > cz.z) {
        const float s = std::sqrt(1.0f + cy.y - cx.x - cz.z) * 2;
        q = {(cy.x + cx.y) / s, 0.25f * s, (cz.y + cy.z) / s, (cz.x - cx.z) / s};
    } else {
        const float s = std::sqrt(1.0f + cz.z - cx.x - cy.y) * 2;
        q = {(cz.x + cx.z) / s, (cz.y + cy.z) / s, 0.25f * s, (cx.y - cy.x) / s};
    }
    return Normalize(q);
}

Quat Normalize(Quat q) {
    const float len = std::sqrt(Dot(q, q));
    if (!(len > 0) || !std::isfinite(len)) return {};
    const float k = 1.0f / len;
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

Quat Nlerp(const Quat& a, Quat b, float t) {
    // A quaternion and its negative are the same rotation; flipping one keeps the blend on the
    // shorter arc.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quat Slerp(const Quat& a, Quat b, float t) {
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Close rotations make the sine below approach zero as a divisor, and there the linear blend
    // is nearly the same.
    if (cosTheta > 0.9995f) return Nlerp(a, b, t);
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quat FromTo(Vec3 from, Vec3 to) {
    from = Normalized(from);
    to = Normalized(to);
    if (from == Vec3{} || to == Vec3{}) return {};
    const float d = Dot(from, to);
    // Here the cross product and 1 + d both vanish, so the formula below would have no axis to
    // use.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis square to `from`.
        Vec3 axis = Cross({1, 0, 0}, from);
        if (Length(axis) < 1e-4f) axis = Cross({0, 1, 0}, from);
        axis = Normalized(axis);
        return {axis.x, axis.y, axis.z, 0};
    }
    const Vec3 c = Cross(from, to);
    // Adding 1 to the cosine halves the angle once normalised: x onto y gives (0, 0, 1, 1), which
    // becomes a quarter turn about z.
    return Normalize({c.x, c.y, c.z, 1 + d});
}

JointTransform Blend(const JointTransform& a, const JointTransform& b, float t) {
    return {Lerp(a.translation, b.translation, t), Nlerp(a.rotation, b.rotation, t), Lerp(a.scale, b.scale, t)};
}

}  // namespace engine::anim
