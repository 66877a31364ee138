// Inverse kinematics on a local pose: a two-bone limb (upper, lower, end) that
// reaches for a goal, bending toward a hint, and a joint that turns to look at a
// point. Goals are in the skeleton's model space; each solve blends with the
// pose it found by `weight` (0 leaves the pose as it was).
#pragma once

#include <optional>
#include <span>

#include "engine/anim/skeleton.h"

namespace engine::anim {

struct LimbChain {
    int upper = -1, lower = -1, end = -1;  // shoulder, elbow, hand (or hip, knee, foot)
    bool valid() const { return upper >= 0 && lower >= 0 && end >= 0; }
};

// The arm (or leg) of a humanoid skeleton by its bone names, "upperarm.L",
// "forearm.L", "hand.L" and the like; invalid when the skeleton lacks one.
LimbChain FindLimb(const Skeleton& skeleton, const char* upper, const char* lower, const char* end);

// The joint's rotation in model space under the local pose.
Quat ModelRotation(const Skeleton& skeleton, std::span<const JointTransform> locals, int joint);

// Moves the limb's end to `goal` (or, out of reach, points the straightened limb
// at it), the elbow bending toward `hint` when given, else keeping its current
// side. Updates `locals`, then `models` for the whole skeleton.
void SolveTwoBone(const Skeleton& skeleton, std::span<JointTransform> locals, std::span<Mat4> models, LimbChain limb,
                  Vec3 goal, std::optional<Vec3> hint, float weight);

// Turns the end joint so that its model rotation moves toward `rotation`.
void SolveEndRotation(const Skeleton& skeleton, std::span<JointTransform> locals, std::span<Mat4> models, int joint,
                      Quat rotation, float weight);

// Turns `joint` so that its `forward` axis (in its own space) points at `target`.
void SolveLookAt(const Skeleton& skeleton, std::span<JointTransform> locals, std::span<Mat4> models, int joint,
                 Vec3 forward, Vec3 target, float weight);

}  // namespace engine::anim
