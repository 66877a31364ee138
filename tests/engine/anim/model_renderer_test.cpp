// ModelRenderer: one model per file and run, shared; a damaged file or a missing
// node is one error line and a magenta box, never a crash; IK through the
// Animator on the game's own mother.
#include <gtest/gtest.h>

#include "engine/anim/model_renderer.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/animator.h"
#include "tests/engine/anim/anim_scene_fixture.h"
#include "tests/engine/ui/ui_probe.h"

namespace {

using namespace engine;
using anim_test::AnimSceneTest;
using anim_test::json;

json Shows(const std::string& name, const std::string& model, const std::string& node = "") {
    json c = {{"type", "ModelRenderer"}, {"model", model}};
    if (!node.empty()) c["node"] = node;
    return {{"name", name}, {"components", json::array({c})}};
}

size_t ErrorLines(Engine& eng) {
    size_t n = 0;
    for (const auto& e : eng.platform().log.entries())
        if (e.level == LogLevel::Error) ++n;
    return n;
}

TEST_F(AnimSceneTest, AModelIsSharedAndADamagedOneIsOneErrorLineAndABox) {
    const auto good = anim_test::TwoJointArm().Bytes();
    Write("truncated.glb", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    Load({{"objects", json::array({Shows("A", "arm.glb"), Shows("B", "arm.glb"), Shows("C", "truncated.glb"),
                                   Shows("D", "truncated.glb"), Shows("E", "missing.glb"), Shows("F", "arm.glb", "elbow"),
                                   Shows("G", "arm.glb", "wrist"), Shows("H", "../arm.glb")})}});
    Frames(1);
    EXPECT_EQ(Get<ModelRenderer>("A").GetModel(), Get<ModelRenderer>("B").GetModel());
    EXPECT_NE(Get<ModelRenderer>("A").GetModel(), nullptr);
    EXPECT_FALSE(Get<ModelRenderer>("A").failed);
    for (const char* path : {"C", "D", "E", "G", "H"}) {
        auto& r = Get<ModelRenderer>(path);
        EXPECT_TRUE(r.failed) << path;
        EXPECT_EQ(r.GetModel(), nullptr) << path;
        EXPECT_FALSE(r.error.empty()) << path;
        EXPECT_TRUE(r.ModelMatrices().empty()) << path;
    }
    EXPECT_NE(Get<ModelRenderer>("C").error.find("truncated"), std::string::npos) << Get<ModelRenderer>("C").error;
    EXPECT_EQ(Get<ModelRenderer>("F").nodeJoint(), 2);
    // The elbow's subtree holds no mesh; the whole model shows the arm's mesh at joint 0.
    EXPECT_FALSE(Get<ModelRenderer>("F").Shows(0));
    EXPECT_TRUE(Get<ModelRenderer>("F").Shows(2));
    EXPECT_TRUE(Get<ModelRenderer>("A").Shows(0));
    // One line per damaged file (C and D share one), one for the missing file, the
    // missing node and the name outside the folder.
    EXPECT_EQ(ErrorLines(eng), 4u);
    EXPECT_EQ(DescribeComponent(&Get<ModelRenderer>("C"))["failed"], true);
    EXPECT_EQ(eng.Service<anim::ModelCache>([] { return nullptr; }).fileReads(), 3u) << "arm, truncated, missing: once each";
}

TEST_F(AnimSceneTest, ArmIKOnTheMotherReachesItsGoalBendsToTheHintAndWeightZeroKeepsTheClip) {
    UseGameModel("mother.glb");
    Load({{"objects",
           json::array({{{"name", "Mother"},
                         {"transform", {{"position", {1, 0, -2}}, {"rotation", {0, 30, 0}}}},
                         {"components", json::array({{{"type", "ModelRenderer"}, {"model", "mother.glb"}},
                                                     {{"type", "Animator"},
                                                      {"states", json::array({{{"name", "Idle"}, {"clip", "idle"}}})}}})}}})}});
    auto& r = Get<ModelRenderer>("Mother");
    auto* probe = Obj("Mother").AddComponent<ui_test::UiTestIKProbe>();
    Frames(2);
    const auto& s = r.GetModel()->skeleton;
    auto world = [&](const char* bone) {
        return r.transform().TransformPoint(r.ModelMatrices()[static_cast<size_t>(s.Find(bone))].Translation());
    };
    const Vec3 rest = world("hand.L");
    const Transform& t = r.transform();

    // The goals a scene component sets in the pass: the left hand in front of the
    // chest, its elbow out to the side or down, the head toward a point.
    float weight = 0;
    Vec3 hint = t.TransformPoint({0.8f, 1.2f, 0});
    const Vec3 goal = t.TransformPoint({0.12f, 1.15f, 0.3f});
    const Vec3 look = t.TransformPoint({2, 1.5f, 2});
    probe->onPass = [&](ui_test::UiTestIKProbe&) {
        auto& a = Get<Animator>("Mother");
        a.SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
        a.SetIKPosition(AvatarIKGoal::LeftHand, goal);
        a.SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 1);
        a.SetIKHintPosition(AvatarIKHint::LeftElbow, hint);
        a.SetLookAtWeight(weight);
        a.SetLookAtPosition(look);
    };
    Frames(1);
    EXPECT_LT(Length(world("hand.L") - rest), 0.02f) << "weight 0 leaves the clip's pose";

    weight = 1;
    Frames(1);
    EXPECT_LT(Length(world("hand.L") - goal), 1e-3f);
    const Vec3 outElbow = world("forearm.L");
    const Quat headRot = Get<Animator>("Mother").ModelMatrices()[static_cast<size_t>(s.Find("head"))].Rotation();
    const Vec3 facing = t.rotation().Rotate(headRot.Rotate({0, 0, 1}));
    const Vec3 toLook = anim::Normalized(look - world("head"));
    EXPECT_GT(Dot(facing, toLook), 0.999f);

    hint = t.TransformPoint({0.12f, 0.4f, 0.1f});  // now the elbow goes down
    Frames(1);
    EXPECT_LT(Length(world("hand.L") - goal), 1e-3f);
    EXPECT_LT(world("forearm.L").y, outElbow.y - 0.05f);

    probe->onPass = nullptr;
    Frames(1);
    EXPECT_LT(Length(world("hand.L") - rest), 0.02f) << "goals not set again fall back to the clip";
}

}  // namespace

namespace {

TEST_F(AnimSceneTest, ARendererAddedByCodeLoadsOnceItsModelIsNamed) {
    auto go = engine::GameObject::Create("Late");
    auto* r = go->AddComponent<engine::ModelRenderer>();
    EXPECT_EQ(r->Load(), nullptr);
    EXPECT_FALSE(r->failed) << "nothing named yet is not a fault";
    r->model = "arm.glb";
    ASSERT_NE(r->Load(), nullptr);
    EXPECT_EQ(r->ModelMatrices().size(), 3u);
    r->node = "nowhere";
    EXPECT_EQ(r->Load(), nullptr);
    EXPECT_TRUE(r->failed);
    r->node = "";
    EXPECT_NE(r->Load(), nullptr);
    EXPECT_FALSE(r->failed);
    EXPECT_EQ(ErrorLines(eng), 1u);  // the missing node
}

}  // namespace
