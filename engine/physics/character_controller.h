// CharacterController: moves its object as a walker among the solid (not trigger)
// 3D colliders. The walker is an upright box `radius` wide on each side of its
// object's position and `height` tall above it (the position is at its feet). A
// move is cut into steps no longer than a quarter of its smallest size, so that it
// never passes through a thin wall; at each step it is pushed out of what it
// meets, which slides it along walls hit at an angle, and when something blocks
// it sideways it tries the step again from up to `stepOffset` higher and settles
// back down: it climbs ledges that low. With `followGround` it also keeps its feet
// on what is under it: after each step it settles down by up to `stepOffset`
// onto the solids below, never below `groundHeight` (the open ground), so that it
// steps down off a ledge as it stepped up. Solid colliders are seen as of the last
// physics step; those on its own object are not in its way.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class CharacterController : public Component {
    CRADLE_COMPONENT(CharacterController)
public:
    float radius = 0.5f;
    float height = 2.0f;
    float stepOffset = 0.3f;
    bool followGround = false;
    float groundHeight = 0;  // with followGround: the open ground's height, under every solid

    // Moves the object by `motion` in world space, or as far as the solids let it;
    // returns the move made.
    Vec3 Move(Vec3 motion);

private:
    Bounds3 BoxAt(Vec3 feet) const;
    Vec3 Advance(Vec3 feet, Vec3 step);
    Vec3 PushOut(Vec3 feet);
    Vec3 SettleDown(Vec3 feet, float drop);
    std::vector<Shape3D> near_;  // kept between calls, so that moving allocates nothing
};

}  // namespace engine
