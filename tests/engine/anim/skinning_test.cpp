// Local poses to model matrices to skin matrices to skinned vertices, on a
// two-joint arm read from a glTF binary.
#include <gtest/gtest.h>

#include "engine/anim/gltf_loader.h"
#include "engine/anim/skinning.h"
#include "tests/engine/anim/glb_builder.h"

namespace {

using namespace engine;
using namespace engine::anim;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Skinning, ArmBentNinetyDegreesPutsItsTipWhereTheJointMatricesSay) {
    Model m;
    std::string error;
    ASSERT_TRUE(LoadGlb(anim_test::TwoJointArm().Bytes(), m, error)) << error;
    const Skeleton& s = m.skeleton;
    ASSERT_EQ(s.names, (std::vector<std::string>{"arm", "shoulder", "elbow"}));  // parents first
    ASSERT_EQ(s.parents, (std::vector<int>{-1, -1, 1}));

    std::vector<JointTransform> pose = s.rest;
    pose[2].rotation = Quat::AxisAngle({0, 0, 1}, 90);
    std::vector<Mat4> models(s.size()), skin(m.skins[0].joints.size());
    LocalToModel(s, pose, models);
    SkinMatrices(m.skins[0], models, skin);
    ExpectNear(models[2].TransformPoint({1, 0, 0}), {1, 1, 0});  // the tip, one unit up the forearm

    std::vector<Vec3> positions, normals;
    SkinPrimitive(m.meshes[0].primitives[0], skin, positions, normals);
    ExpectNear(positions[0], {0, 0, 0});  // the shoulder's vertex stays
    ExpectNear(positions[1], {1, 0, 0});  // the elbow turns in place
    ExpectNear(positions[2], {1, 1, 0});  // the tip swings up

    // Turning the shoulder too carries the whole arm.
    pose[1].rotation = Quat::AxisAngle({0, 0, 1}, 90);
    LocalToModel(s, pose, models);
    SkinMatrices(m.skins[0], models, skin);
    SkinPrimitive(m.meshes[0].primitives[0], skin, positions, normals);
    ExpectNear(positions[1], {0, 1, 0});
    ExpectNear(positions[2], {-1, 1, 0});
}

TEST(Skinning, WeightsBlendTwoJoints) {
    MeshPrimitive prim;
    prim.positions = {{2, 0, 0}};
    prim.joints = {{0, 1, 0, 0}};
    prim.weights = {{0.5f, 0.5f, 0, 0}};
    Mat4 moved = Mat4::FromTRS({0, 2, 0}, {}, {1, 1, 1});
    std::vector<Mat4> skin = {Mat4{}, moved};
    std::vector<Vec3> positions, normals;
    SkinPrimitive(prim, skin, positions, normals);
    ExpectNear(positions[0], {2, 1, 0});
}

TEST(PoseMath, AffineInverseUndoesATransform) {
    const Mat4 m = Mat4::FromTRS({1, 2, 3}, Quat::AxisAngle({1, 1, 0}, 40), {2, 2, 2});
    const Vec3 p{0.3f, -4, 7};
    ExpectNear(m.AffineInverse().TransformPoint(m.TransformPoint(p)), p, 1e-4f);
    const Quat r = m.Rotation();
    const Quat want = Quat::AxisAngle({1, 1, 0}, 40);
    EXPECT_NEAR(std::fabs(Dot(r, want)), 1.0f, 1e-5f);
}

}  // namespace
