/*
 * Gives the circle in world space, and tells whether offset or radius was edited since the last
 * call.
 */
#include "engine/physics/circle_collider_2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

CRADLE_REGISTER(CircleCollider2D)

void CircleCollider2D::reflect(Reflection<CircleCollider2D>& r) {
    r.field<Vec2>("offset", &CircleCollider2D::offset)
        .field("radius", &CircleCollider2D::radius)
        .field<bool>("isTrigger", &CircleCollider2D::isTrigger);
}

Shape2D CircleCollider2D::WorldShape() const {
    const PlaneFrame f = WorldFrame();
    // The result must stay a circle, so one factor serves both axes: scale (2, -3) takes radius
    // 0.5 to 1.5.
    const float scale = std::max(std::fabs(f.scale.x), std::fabs(f.scale.y));
    return Circle{f.ToWorld(offset), std::max(0.0f, radius) * scale};
}

bool CircleCollider2D::ShapeFieldsChanged() {
    const bool changed = !(seen_.offset == offset && seen_.radius == radius);
    seen_ = {offset, radius};
    return changed;
}

}  // namespace engine
