/*
 * Turns a collider's local corner list into the world polygon used by overlap tests. One convexity
 * test guards it in three places: the reflection check reports a bad list as a fault, enabling the
 * collider logs a warning, and building the shape returns a polygon without points, which overlaps
 * nothing.
 */
#include "engine/physics/polygon_collider_2d.h"

#include "engine/platform/log.h"

namespace engine {

CRADLE_REGISTER(PolygonCollider2D)

namespace {
void CheckPoints(const PolygonCollider2D& c, std::vector<std::string>& faults) {
    if (!IsConvexPolygon(c.points)) faults.emplace_back(PolygonCollider2D::kPointsFault);
}
}  // namespace

void PolygonCollider2D::reflect(Reflection<PolygonCollider2D>& r) {
    r.field<Vec2>("offset", &PolygonCollider2D::offset)
        .field("points", &PolygonCollider2D::points)
        .field<bool>("isTrigger", &PolygonCollider2D::isTrigger)
        .check(&CheckPoints);
}

void PolygonCollider2D::OnEnable() {
    Collider2D::OnEnable();
    // Scene data is checked when it loads; this catches lists set by code.
    if (!IsConvexPolygon(points)) LogWarning(gameObject().Path() + ": PolygonCollider2D: " + kPointsFault);
}

Shape2D PolygonCollider2D::WorldShape() const {
    ConvexPolygon p;
    if (!IsConvexPolygon(points)) return p;
    const PlaneFrame f = WorldFrame();
    p.points.reserve(points.size());
    for (auto v : points) p.points.push_back(f.ToWorld(offset + v));
    return p;
}

// The seen values start out empty, so the first call reports any non-empty list as changed; a
// second call with the same fields returns false.
bool PolygonCollider2D::ShapeFieldsChanged() {
    if (seen_.offset == offset && seen_.points == points) return false;
    seen_.offset = offset;
    seen_.points = points;
    return true;
}

}  // namespace engine
