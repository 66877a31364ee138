/*
 * Poses limbs and single joints by rewriting local rotations. The solvers measure positions from
 * `models`, work out a rotation in model space, convert it to a local one through the parent's
 * rotation, and then rebuild `models` from `locals`, so one solve can follow another. On entry
 * `models` must therefore match `locals`. Translations and scales are left alone.
 */
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

namespace {

// Sets the joint's model rotation to `modelRot`, blended from its current one.
void SetModelRotation(const Skeleton& s, std::span<JointTransform> locals, int joint, Quat modelRot, float weight) {
    const int p = s.parents[static_cast<size_t>(joint)];
    const Quat parentRot = p < 0 ? Quat{} : ModelRotation(s, locals, p);
    // Model rotation is parent times local, so the local one is the parent's inverse times the
    // model one. The parent is read from `locals`, so an ancestor must be set before its
    // descendants.
    const Quat solved = Normalize(parentRot.Inverse() * modelRot);
    JointTransform& j = locals[static_cast<size_t>(joint)];
    j.rotation = weight >= 1 ? solved : Slerp(j.rotation, solved, weight);
}

Vec3 AnyPerpendicular(Vec3 d) {
    Vec3 p = Cross(d, {0, 0, 1});
    // A direction along z has no cross product with z, so x is used instead.
    if (Length(p) < 1e-4f) p = Cross(d, {1, 0, 0});
    return Normalized(p);
}

}  // namespace

LimbChain FindLimb(const Skeleton& skeleton, const char* upper, const char* lower, const char* end) {
    LimbChain c{skeleton.Find(upper), skeleton.Find(lower), skeleton.Find(end)};
    // The three must form a chain.
    if (c.valid() && (skeleton.parents[static_cast<size_t>(c.end)] != c.lower ||
                      skeleton.parents[static_cast<size_t>(c.lower)] != c.upper))
        return {};
    return c;
}

Quat ModelRotation(const Skeleton& skeleton, std::span<const JointTransform> locals, int joint) {
    Quat r;
    // Climbs to the root, putting each parent on the left. Scale is ignored, and a negative joint
    // gives the identity.
    for (int j = joint; j >= 0; j = skeleton.parents[static_cast<size_t>(j)]) r = locals[static_cast<size_t>(j)].rotation * r;
    return Normalize(r);
}

void SolveTwoBone(const Skeleton& s, std::span<JointTransform> locals, std::span<Mat4> models, LimbChain limb,
                  Vec3 goal, std::optional<Vec3> hint, float weight) {
    // Written as a negated test so that a NaN weight returns here too.
    if (!limb.valid() || !(weight > 0)) return;
    weight = std::min(weight, 1.0f);
    const Vec3 a = models[static_cast<size_t>(limb.upper)].Translation();
    const Vec3 b = models[static_cast<size_t>(limb.lower)].Translation();
    const Vec3 c = models[static_cast<size_t>(limb.end)].Translation();
    const float upperLen = Length(b - a), lowerLen = Length(c - b);
    if (upperLen < 1e-6f || lowerLen < 1e-6f) return;
    const Vec3 toGoal = goal - a;
    const float goalDist = Length(toGoal);
    if (goalDist < 1e-6f) return;
    const Vec3 dir = toGoal * (1.0f / goalDist);
    // Bones of 3 and 2 reach from just over 1 to 5: a goal at 7 gives 5, a straight limb. The
    // small margin keeps the reach above zero for equal bones, since it is a divisor below.
    const float reach = std::clamp(goalDist, std::fabs(upperLen - lowerLen) + 1e-5f, upperLen + lowerLen);

    // The side the elbow goes to: toward the hint, else where it already is.
    const Vec3 pole = hint ? *hint - a : b - a;
    // Only the part of the pole square to the goal line can say which way to bend. If the hint
    // lies on that line, the current bend decides, and for a straight limb any perpendicular does.
    Vec3 side = pole - dir * Dot(pole, dir);
    if (Length(side) < 1e-5f) side = (b - a) - dir * Dot(b - a, dir);
    side = Length(side) < 1e-5f ? AnyPerpendicular(dir) : Normalized(side);

    // Law of cosines for the angle at the upper joint. Bones of 3 and 4 with a reach of 5 give 18
    // / 30 = 0.6 and a sine of 0.8, so the elbow lies 1.8 along the goal line and 2.4 to the side.
    const float cosA = std::clamp((upperLen * upperLen + reach * reach - lowerLen * lowerLen) / (2 * upperLen * reach), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const Vec3 elbow = a + dir * (upperLen * cosA) + side * (upperLen * sinA);
    const Vec3 end = a + dir * reach;

    // Solve fully, then blend each local rotation from the pose by the weight.
    const Quat upperBefore = locals[static_cast<size_t>(limb.upper)].rotation;
    const Quat lowerBefore = locals[static_cast<size_t>(limb.lower)].rotation;
    const Quat upperModel = ModelRotation(s, locals, limb.upper);
    const Quat lowerModel = ModelRotation(s, locals, limb.lower);
    const Quat turnUpper = FromTo(b - a, elbow - a);
    // The upper turn carries the lower bone with it, so the lower bone's own turn starts from the
    // carried direction.
    const Quat turnLower = FromTo(turnUpper.Rotate(c - b), end - elbow);
    // The upper joint goes first because the lower joint's local rotation is derived from it.
    SetModelRotation(s, locals, limb.upper, turnUpper * upperModel, 1);
    SetModelRotation(s, locals, limb.lower, turnLower * turnUpper * lowerModel, 1);
    if (weight < 1) {
        auto& upper = locals[static_cast<size_t>(limb.upper)].rotation;
        auto& lower = locals[static_cast<size_t>(limb.lower)].rotation;
        // Blending waits until both joints are solved; a half-turned upper joint would make the
        // lower one compensate for it.
        upper = Slerp(upperBefore, upper, weight);
        lower = Slerp(lowerBefore, lower, weight);
    }
    LocalToModel(s, locals, models);
}

void SolveEndRotation(const Skeleton& s, std::span<JointTransform> locals, std::span<Mat4> models, int joint,
                      Quat rotation, float weight) {
    if (joint < 0 || !(weight > 0)) return;
    SetModelRotation(s, locals, joint, Normalize(rotation), std::min(weight, 1.0f));
    LocalToModel(s, locals, models);
}

void SolveLookAt(const Skeleton& s, std::span<JointTransform> locals, std::span<Mat4> models, int joint, Vec3 forward,
                 Vec3 target, float weight) {
    if (joint < 0 || !(weight > 0)) return;
    const Quat model = ModelRotation(s, locals, joint);
    const Vec3 from = model.Rotate(forward);
    const Vec3 to = target - models[static_cast<size_t>(joint)].Translation();
    if (Length(to) < 1e-6f) return;
    // The smallest turn is added on top of the current rotation, so the joint is not rolled
    // towards any up direction.
    SetModelRotation(s, locals, joint, FromTo(from, to) * model, std::min(weight, 1.0f));
    LocalToModel(s, locals, models);
}

}  // namespace engine::anim
