/*
 * Turns the local centre and size into an oriented world box, and tells whether either field was
 * edited since it was last asked.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

namespace engine {

CRADLE_REGISTER(BoxCollider)

void BoxCollider::reflect(Reflection<BoxCollider>& r) {
    r.field<Vec3>("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field<bool>("isTrigger", &BoxCollider::isTrigger);
}

Shape3D BoxCollider::WorldShape() const {
    const Transform& t = transform();
    const Vec3 s = t.lossyScale();
    OrientedBox box;
    box.center = t.TransformPoint(center);
    // A mirrored axis still gives a positive half extent: size 2 at scale -3 becomes 3.
    box.halfExtents = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    box.rotation = t.rotation();
    return box;
}

bool BoxCollider::ShapeFieldsChanged() {
    const bool changed = !(seen_.center == center && seen_.size == size);
    seen_ = {center, size};
    return changed;
}

}  // namespace engine
