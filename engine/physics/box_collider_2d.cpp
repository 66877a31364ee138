/*
 * Gives the box as a polygon of four world corners, and tells whether offset or size was edited
 * since the last call.
 */
#include "engine/physics/box_collider_2d.h"

#include <cmath>

namespace engine {

CRADLE_REGISTER(BoxCollider2D)

void BoxCollider2D::reflect(Reflection<BoxCollider2D>& r) {
    r.field<Vec2>("offset", &BoxCollider2D::offset)
        .field("size", &BoxCollider2D::size)
        .field<bool>("isTrigger", &BoxCollider2D::isTrigger);
}

Shape2D BoxCollider2D::WorldShape() const {
    const PlaneFrame f = WorldFrame();
    // The absolute value keeps a negative size from reordering the corners, which run
    // counterclockwise from the lower left in local space.
    const float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    ConvexPolygon p;
    p.points = {f.ToWorld(offset + Vec2{-hx, -hy}), f.ToWorld(offset + Vec2{hx, -hy}),
                f.ToWorld(offset + Vec2{hx, hy}), f.ToWorld(offset + Vec2{-hx, hy})};
    return p;
}

bool BoxCollider2D::ShapeFieldsChanged() {
    const bool changed = !(seen_.offset == offset && seen_.size == size);
    seen_ = {offset, size};
    return changed;
}

}  // namespace engine
