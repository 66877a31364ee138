// World-space shapes of the trigger world and the overlap tests between them.
// 3D: oriented boxes and spheres; 2D: convex polygons (a box is a 4-point
// polygon) and circles. Every test counts touching as overlapping, with a slack
// far below any distance a scene cares about, so that exactly touching shapes
// still touch after float rounding. Polygons may wind either way.
#pragma once

#include <span>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// A box of half extents `halfExtents` along the axes of `rotation`, around `center`.
struct OrientedBox {
    Vec3 center;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    Quat rotation;
};

struct Sphere {
    Vec3 center;
    float radius = 0.5f;
};

// A convex polygon by its corners in order (either winding). Fewer than one point
// overlaps nothing; one or two points act as a point or a segment.
struct ConvexPolygon {
    std::vector<Vec2> points;
};

struct Circle {
    Vec2 center;
    float radius = 0.5f;
};

// Axis-aligned bounds, for the cheap rejection before the exact test.
struct Bounds3 {
    Vec3 min, max;
};
struct Bounds2 {
    Vec2 min, max;
    bool empty = false;  // overlaps nothing (a polygon without points)
};

using Shape3D = std::variant<OrientedBox, Sphere>;
using Shape2D = std::variant<ConvexPolygon, Circle>;

bool Overlaps(const OrientedBox& a, const OrientedBox& b);  // separating axes, all 15
bool Overlaps(const Sphere& a, const Sphere& b);
bool Overlaps(const Sphere& s, const OrientedBox& b);       // the box's closest point
inline bool Overlaps(const OrientedBox& b, const Sphere& s) { return Overlaps(s, b); }
bool Overlaps(const Shape3D& a, const Shape3D& b);

bool Overlaps(const ConvexPolygon& a, const ConvexPolygon& b);  // separating axes
bool Overlaps(const Circle& c, const ConvexPolygon& p);
inline bool Overlaps(const ConvexPolygon& p, const Circle& c) { return Overlaps(c, p); }
bool Overlaps(const Circle& a, const Circle& b);
bool Overlaps(const Shape2D& a, const Shape2D& b);

// Where a ray from `origin` along the unit `dir` enters the shape: its distance,
// at most `maxDistance`; false when it misses, and when it starts inside.
bool RayEnters(const OrientedBox& b, Vec3 origin, Vec3 dir, float maxDistance, float& distance);
bool RayEnters(const Sphere& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance);
bool RayEnters(const Shape3D& shape, Vec3 origin, Vec3 dir, float maxDistance, float& distance);

Bounds3 BoundsOf(const OrientedBox& b);
Bounds3 BoundsOf(const Sphere& s);
Bounds3 BoundsOf(const Shape3D& s);
Bounds2 BoundsOf(const ConvexPolygon& p);
Bounds2 BoundsOf(const Circle& c);
Bounds2 BoundsOf(const Shape2D& s);
bool Overlaps(const Bounds3& a, const Bounds3& b);
bool Overlaps(const Bounds2& a, const Bounds2& b);

// At least 3 points, no repeated neighbours, turning one way only and once around:
// what a polygon collider's point list must be.
bool IsConvexPolygon(std::span<const Vec2> points);

}  // namespace engine
