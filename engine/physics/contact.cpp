/*
 * Finds the move that takes a box out of a shape. Separation on a Shape3D picks the overload for
 * the shape it holds: boxes are compared along their face axes, spheres in the box's own frame.
 * `push` is the move for the first box, and shapes that merely touch do not count as overlapping.
 * LiftOut uses the same test as a plain yes or no while it searches for a height.
 */
#include "engine/physics/contact.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vec3 Center(const Bounds3& b) { return (b.min + b.max) * 0.5f; }
Vec3 Half(const Bounds3& b) { return (b.max - b.min) * 0.5f; }

void BoxAxes(const OrientedBox& b, Vec3 out[3]) {
    out[0] = b.rotation.Rotate({1, 0, 0});
    out[1] = b.rotation.Rotate({0, 1, 0});
    out[2] = b.rotation.Rotate({0, 0, 1});
}

OrientedBox BoxOf(const Bounds3& b) { return {Center(b), Half(b), Quat{}}; }

Vec3 ClosestPoint(const Bounds3& b, Vec3 p) {
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

// Separated along the face axes of both boxes: the least overlap wins.
bool Separation(const OrientedBox& box, const OrientedBox& o, Vec3& push) {
    Vec3 t[3], u[3];
    BoxAxes(box, t);
    BoxAxes(o, u);
    const Vec3 e{std::fabs(box.halfExtents.x), std::fabs(box.halfExtents.y), std::fabs(box.halfExtents.z)};
    const Vec3 f{std::fabs(o.halfExtents.x), std::fabs(o.halfExtents.y), std::fabs(o.halfExtents.z)};
    const Vec3 d = o.center - box.center;
    const Vec3 axes[6] = {t[0], t[1], t[2], u[0], u[1], u[2]};
    float best = INFINITY;
    for (const Vec3& a : axes) {
        const float len = Length(a);
        if (len == 0) continue;
        const Vec3 n = a * (1 / len);
        // Half the box's width as seen along `n`: a unit half-extent square turned 45 degrees
        // reaches about 1.41.
        const float ra = e.x * std::fabs(Dot(n, t[0])) + e.y * std::fabs(Dot(n, t[1])) + e.z * std::fabs(Dot(n, t[2]));
        const float rb = f.x * std::fabs(Dot(n, u[0])) + f.y * std::fabs(Dot(n, u[1])) + f.z * std::fabs(Dot(n, u[2]));
        const float dist = Dot(d, n);
        const float overlap = ra + rb - std::fabs(dist);
        // One axis with a gap proves the boxes apart. `push` may already hold a value from an
        // earlier axis, so it means something only when true is returned.
        if (!(overlap > 0)) return false;
        if (overlap < best) {
            best = overlap;
            push = n * (dist > 0 ? -overlap : overlap);  // away from the shape
        }
    }
    return best < INFINITY;
}

// In the box's own frame the box is axis-aligned: the sphere is met there.
bool Separation(const OrientedBox& box, const Sphere& s, Vec3& push) {
    const Quat back = box.rotation.Inverse();
    const Vec3 e{std::fabs(box.halfExtents.x), std::fabs(box.halfExtents.y), std::fabs(box.halfExtents.z)};
    const Bounds3 local{Vec3{} - e, e};
    const Vec3 c = back.Rotate(s.center - box.center);
    const float r = std::max(0.0f, s.radius);
    const Vec3 q = ClosestPoint(local, c);
    const Vec3 out = q - c;
    const float dist = Length(out);
    Vec3 move;
    if (dist > 0) {
        if (!(dist < r)) return false;
        // `out` points from the sphere towards the box and is rescaled to the missing distance:
        // radius 0.5 at distance 0.3 moves the box 0.2.
        move = out * ((r - dist) / dist);
    } else {
        // The centre inside the box: out through the nearest face.
        const float gaps[3] = {e.x + r - std::fabs(c.x), e.y + r - std::fabs(c.y), e.z + r - std::fabs(c.z)};
        const int axis = static_cast<int>(std::min_element(gaps, gaps + 3) - gaps);
        const float along[3] = {c.x, c.y, c.z};
        // The box moves away from the centre's side: half extent 1, radius 0.5 and a centre at 0.8
        // give -0.7.
        const float m = along[axis] > 0 ? -gaps[axis] : gaps[axis];
        move = {axis == 0 ? m : 0, axis == 1 ? m : 0, axis == 2 ? m : 0};
    }
    push = box.rotation.Rotate(move);
    return true;
}

}  // namespace

bool Separation(const OrientedBox& box, const Shape3D& shape, Vec3& push) {
    // Each type that Shape3D can hold needs its own overload above.
    return std::visit([&](const auto& s) { return Separation(box, s, push); }, shape);
}

bool Separation(const Bounds3& box, const Shape3D& shape, Vec3& push) { return Separation(BoxOf(box), shape, push); }

bool LiftOut(const Bounds3& box, const Shape3D& shape, float& lift) {
    Vec3 push;
    if (!Separation(box, shape, push)) return false;
    // Raise the box by halves until it stands clear, then close in on the least lift.
    float lo = 0, hi = std::max(Half(box).y * 2, 1e-3f);
    auto clearAt = [&](float h) {
        Vec3 unused;
        return !Separation(Bounds3{box.min + Vec3{0, h, 0}, box.max + Vec3{0, h, 0}}, shape, unused);
    };
    for (int i = 0; i < 32 && !clearAt(hi); ++i) hi *= 2;
    // Still blocked after 32 doublings, so it gives up and leaves `lift` unset.
    if (!clearAt(hi)) return false;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (clearAt(mid) ? hi : lo) = mid;
    }
    lift = hi;
    return true;
}

}  // namespace engine
