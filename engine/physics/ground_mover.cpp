/*
 * Advances a copy of the box in equal steps, asking the current engine's physics for nearby solids
 * and adding the horizontal part of each separation to the copy. The copy's final offset becomes
 * the move made. The pushes are also summed on their own, and that sum decides whether the move
 * was blocked and gives the normal.
 */
#include "engine/physics/ground_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {
constexpr int kMostSteps = 4096;  // a longer move stops after this many steps
constexpr int kPushes = 4;        // rounds of contacts resolved per step
}  // namespace

GroundMove MoveOnGround(const OrientedBox& box, Vec3 motion, const GameObject* ignore, std::vector<Shape3D>& scratch) {
    GroundMove result;
    const float length = Length(motion);
    if (!std::isfinite(length) || length == 0 || !Engine::HasCurrent()) return result;
    Physics& physics = Engine::Current().physics();

    // The box's extents on the ground, measured across its turned axes.
    const Vec3 ax = box.rotation.Rotate({1, 0, 0}), az = box.rotation.Rotate({0, 0, 1});
    // A tilted axis counts only by its horizontal length: a half extent of 2 pitched by 60 degrees
    // gives 1.
    const float flatX = std::fabs(box.halfExtents.x) * std::hypot(ax.x, ax.z);
    const float flatZ = std::fabs(box.halfExtents.z) * std::hypot(az.x, az.z);
    // Half extents 1 and 2 give steps of at most 0.5; the floor keeps the division below finite
    // for a flat box.
    const float stepLength = std::max(0.25f * std::min(flatX, flatZ) * 2, 1e-3f);
    const double wanted = std::ceil(length / stepLength);
    const int steps = static_cast<int>(std::min<double>(wanted, kMostSteps));
    // Past the cap the step keeps its full length, so the move falls short instead of skipping
    // over walls.
    const Vec3 step = wanted > kMostSteps ? motion * (stepLength / length) : motion * (1.0f / static_cast<float>(steps));

    OrientedBox at = box;
    Vec3 pushedTotal{};
    for (int i = 0; i < steps; ++i) {
        at.center += step;
        for (int round = 0; round < kPushes; ++round) {
            scratch.clear();
            // Looked up afresh each round, since a push out of one solid may carry the box into
            // another.
            physics.SolidShapes(BoundsOf(at), ignore, scratch);
            bool pushed = false;
            for (const Shape3D& s : scratch) {
                Vec3 push;
                if (!Separation(at, s, push)) continue;
                push.y = 0;
                if (Length(push) < 1e-6f) continue;  // met from above or below only
                at.center += push;
                pushedTotal += push;
                pushed = true;
            }
            if (!pushed) break;
        }
    }
    result.moved = at.center - box.center;
    const float pushedLength = Length(pushedTotal);
    if (pushedLength > 1e-6f) {
        result.blocked = true;
        result.normal = pushedTotal * (1 / pushedLength);
    }
    return result;
}

}  // namespace engine
