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

Vec3 ClosestPoint(const Bounds3& b, Vec3 p) {
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

bool Separation(const Bounds3& box, const OrientedBox& o, Vec3& push) {
    Vec3 u[3];
    BoxAxes(o, u);
    const Vec3 e = Half(box), d = o.center - Center(box);
    const Vec3 axes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, u[0], u[1], u[2]};
    float best = INFINITY;
    for (const Vec3& a : axes) {
        const float len = Length(a);
        if (len == 0) continue;
        const Vec3 n = a * (1 / len);
        const float ra = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        const float rb = std::fabs(o.halfExtents.x) * std::fabs(Dot(n, u[0])) +
                         std::fabs(o.halfExtents.y) * std::fabs(Dot(n, u[1])) +
                         std::fabs(o.halfExtents.z) * std::fabs(Dot(n, u[2]));
        const float dist = Dot(d, n);
        const float overlap = ra + rb - std::fabs(dist);
        if (!(overlap > 0)) return false;
        if (overlap < best) {
            best = overlap;
            push = n * (dist > 0 ? -overlap : overlap);  // away from the shape
        }
    }
    return best < INFINITY;
}

bool Separation(const Bounds3& box, const Sphere& s, Vec3& push) {
    const float r = std::max(0.0f, s.radius);
    const Vec3 q = ClosestPoint(box, s.center);
    const Vec3 out = q - s.center;
    const float dist = Length(out);
    if (dist > 0) {
        if (!(dist < r)) return false;
        push = out * ((r - dist) / dist);
        return true;
    }
    // The centre inside the box: out through the nearest face.
    const Vec3 c = Center(box), e = Half(box), d = s.center - c;
    const float gaps[3] = {e.x + r - std::fabs(d.x), e.y + r - std::fabs(d.y), e.z + r - std::fabs(d.z)};
    const int axis = static_cast<int>(std::min_element(gaps, gaps + 3) - gaps);
    const float along[3] = {d.x, d.y, d.z};
    const float move = along[axis] > 0 ? -gaps[axis] : gaps[axis];
    push = {axis == 0 ? move : 0, axis == 1 ? move : 0, axis == 2 ? move : 0};
    return true;
}

}  // namespace

bool Separation(const Bounds3& box, const Shape3D& shape, Vec3& push) {
    return std::visit([&](const auto& s) { return Separation(box, s, push); }, shape);
}

bool LiftOut(const Bounds3& box, const Shape3D& shape, float& lift) {
    Vec3 push;
    if (!Separation(box, shape, push)) return false;
    // Raise the box by halves until it stands clear, then close in on the least lift.
    float lo = 0, hi = std::max(Half(box).y * 2, 1e-3f);
    auto clearAt = [&](float h) {
        Vec3 unused;
        return !Separation({box.min + Vec3{0, h, 0}, box.max + Vec3{0, h, 0}}, shape, unused);
    };
    for (int i = 0; i < 32 && !clearAt(hi); ++i) hi *= 2;
    if (!clearAt(hi)) return false;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (clearAt(mid) ? hi : lo) = mid;
    }
    lift = hi;
    return true;
}

}  // namespace engine
