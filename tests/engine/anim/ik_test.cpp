// Two-bone limb IK and look-at on a three-joint arm.
#include <gtest/gtest.h>

#include "engine/anim/ik.h"

namespace {

using namespace engine;
using namespace engine::anim;

// shoulder at the origin, elbow 0.3 along +X, hand 0.3 further.
struct Arm : ::testing::Test {
    Skeleton s;
    std::vector<JointTransform> pose;
    // Model-space matrices worked out from pose. The tests read them straight after a solve, so
    // the solvers have to update them along with the rotations.
    std::vector<Mat4> models;
    LimbChain limb;

    // Tests with several cases call this again to put the arm back to rest.
    void SetUp() override {
        s.names = {"upperarm.L", "forearm.L", "hand.L"};
        s.parents = {-1, 0, 1};
        s.rest.resize(3);
        s.rest[1].translation = {0.3f, 0, 0};
        // Relative to the elbow, so the hand rests at x = 0.6 in model space.
        s.rest[2].translation = {0.3f, 0, 0};
        pose = s.rest;
        models.resize(3);
        LocalToModel(s, pose, models);
        limb = FindLimb(s, "upperarm.L", "forearm.L", "hand.L");
        ASSERT_TRUE(limb.valid());
    }
    Vec3 Hand() const { return models[2].Translation(); }
    Vec3 Elbow() const { return models[1].Translation(); }
};

TEST_F(Arm, ReachesAReachableGoalWithinAMillimetre) {
    // The goals lie about 0.37, 0.45, 0.11 and 0.47 from the shoulder, within the reach of 0.6.
    const Vec3 goals[] = {{0.2f, 0.3f, 0.1f}, {0.0f, -0.4f, 0.2f}, {0.1f, 0.05f, 0.0f}, {-0.3f, 0.2f, -0.3f}};
    for (const Vec3 goal : goals) {
        SetUp();
        SolveTwoBone(s, pose, models, limb, goal, std::nullopt, 1);
        EXPECT_LT(Length(Hand() - goal), 1e-3f) << goal.x << "," << goal.y << "," << goal.z;
        // The shoulder is at the origin, so the elbow's distance from it is the upper bone's
        // length.
        EXPECT_NEAR(Length(Elbow()), 0.3f, 1e-4f);  // bones keep their lengths
        EXPECT_NEAR(Length(Hand() - Elbow()), 0.3f, 1e-4f);
    }
}

TEST_F(Arm, PointsStraightAtAnUnreachableGoal) {
    const Vec3 goal{0, 2, 0};
    // The goal is 2 away and the arm 0.6 long, so it ends straight, with the elbow at 0.3 and no
    // bend for the hint to choose.
    SolveTwoBone(s, pose, models, limb, goal, Vec3{0, 0, 1}, 1);
    EXPECT_NEAR(Hand().x, 0, 1e-3f);
    EXPECT_NEAR(Hand().y, 0.6f, 1e-3f);
    EXPECT_NEAR(Hand().z, 0, 1e-3f);
    EXPECT_NEAR(Elbow().y, 0.3f, 1e-3f);
}

TEST_F(Arm, TheHintChoosesTheBendSide) {
    const Vec3 goal{0.4f, 0, 0};
    for (const float side : {1.0f, -1.0f}) {
        SetUp();
        // With the hand at 0.4 the elbow sits at x = 0.2, about 0.22 off the line (the root of
        // 0.09 - 0.04), on the hint's side.
        SolveTwoBone(s, pose, models, limb, goal, Vec3{0.2f, 0, side}, 1);
        EXPECT_LT(Length(Hand() - goal), 1e-3f);
        EXPECT_GT(Elbow().z * side, 0.1f) << side;
        EXPECT_NEAR(Elbow().y, 0, 1e-4f);
    }
}

TEST_F(Arm, WeightZeroLeavesThePoseAndHalfWeightGoesPart) {
    const std::vector<JointTransform> before = pose;
    SolveTwoBone(s, pose, models, limb, {0.1f, 0.3f, 0}, std::nullopt, 0);
    for (size_t i = 0; i < pose.size(); ++i) EXPECT_EQ(pose[i].rotation, before[i].rotation);
    EXPECT_FLOAT_EQ(Hand().x, 0.6f);

    // Weight 0 left the arm at rest, so this half step starts from there; the checks ask that the
    // hand leaves rest without arriving.
    SolveTwoBone(s, pose, models, limb, {0.1f, 0.3f, 0}, std::nullopt, 0.5f);
    const float fromRest = Length(Hand() - Vec3{0.6f, 0, 0});
    const float fromGoal = Length(Hand() - Vec3{0.1f, 0.3f, 0});
    EXPECT_GT(fromRest, 0.05f);
    EXPECT_GT(fromGoal, 0.05f);
}

TEST_F(Arm, LookAtTurnsTheJointsForwardAxisToTheTarget) {
    // The hand is at x = 0.6 and the target 1 straight above it, so +X has to turn 90 degrees into
    // +Y.
    SolveLookAt(s, pose, models, 2, {1, 0, 0}, {0.6f, 1, 0}, 1);
    const Vec3 forward = ModelRotation(s, pose, 2).Rotate({1, 0, 0});
    EXPECT_NEAR(forward.y, 1, 1e-4f);
    // Half weight turns it part of the way.
    SetUp();
    SolveLookAt(s, pose, models, 2, {1, 0, 0}, {0.6f, 1, 0}, 0.5f);
    const Vec3 half = ModelRotation(s, pose, 2).Rotate({1, 0, 0});
    // Half of the 90-degree turn is 45, which gives y of about 0.707.
    EXPECT_NEAR(half.y, std::sin(45 * kDegToRad), 1e-3f);
}

}  // namespace
