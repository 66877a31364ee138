/*
 * Places a sphere in the world from the collider's local centre and radius, and reports when
 * either has changed since it was last asked.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

CRADLE_REGISTER(SphereCollider)

void SphereCollider::reflect(Reflection<SphereCollider>& r) {
    r.field<Vec3>("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius)
        .field<bool>("isTrigger", &SphereCollider::isTrigger);
}

Shape3D SphereCollider::WorldShape() const {
    const Transform& t = transform();
    const Vec3 s = t.lossyScale();
    // Absolute values keep mirrored objects positive: scale (1, -3, 2) with radius 0.5 gives 1.5.
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return Sphere{t.TransformPoint(center), std::max(0.0f, radius) * scale};
}

bool SphereCollider::ShapeFieldsChanged() {
    const bool changed = !(seen_.center == center && seen_.radius == radius);
    // Stored only after the comparison, which needs the previous values.
    seen_ = {center, radius};
    return changed;
}

}  // namespace engine
