// Contacts between a box (a walker's upright one, a car's turned one) and the solid
// shapes of the world: how far and which way the box must move to stand clear of
// a shape.
#pragma once

#include "engine/physics/shapes.h"

namespace engine {

// The shortest move that takes `box` out of `shape`, or false when they do not
// overlap (touching is clear). Boxes are separated along the face axes of both.
bool Separation(const Bounds3& box, const Shape3D& shape, Vec3& push);
bool Separation(const OrientedBox& box, const Shape3D& shape, Vec3& push);
// The lift that takes `box` out of `shape` straight upwards, or false when they do
// not overlap: a walker settling onto what lies under it.
bool LiftOut(const Bounds3& box, const Shape3D& shape, float& lift);

}  // namespace engine
