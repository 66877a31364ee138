// Moving a box across the ground among the solid (not trigger) 3D colliders, as a
// vehicle moves: the move is cut into steps no longer than a quarter of the box's
// smaller ground extent, so that it never passes through a thin wall, and after
// each step the box is pushed out of what it meets on the ground plane only (held
// by walls, never lifted onto or pressed into what it rides over). A wall met at a
// slant is slid along. Solids are seen as of the last physics step; those on
// `ignore` (the mover's own object) are not in its way.
#pragma once

#include <vector>

#include "engine/physics/shapes.h"

namespace engine {

class GameObject;

struct GroundMove {
    Vec3 moved;          // the move made
    bool blocked = false;  // some solid pushed it back
    Vec3 normal;         // when blocked: the unit ground-plane direction it was pushed, away from the solids
};

// `box` is the mover's shape where it stands; `scratch` is kept by the caller so
// that moving allocates nothing.
GroundMove MoveOnGround(const OrientedBox& box, Vec3 motion, const GameObject* ignore, std::vector<Shape3D>& scratch);

}  // namespace engine
