// Objects on bones follow them through clips and stop with a pause; re-placing
// keeps the world position when asked.
#include <gtest/gtest.h>

#include "engine/anim/bone_attachment.h"
#include "engine/anim/model_renderer.h"
#include "engine/ui/animator.h"
#include "tests/engine/anim/anim_scene_fixture.h"

namespace {

using namespace engine;
using anim_test::AnimSceneTest;
using anim_test::json;

// Loads scenes written as JSON, steps them frame by frame and compares the world positions of
// attached objects with positions worked out from the character's own pose. MotherScene supplies
// the character with one child that a test passes in, and BoneInWorld or a written-out equivalent
// gives the expected place without asking the attachment. A scene has to be loaded before its
// objects are looked up, and frames have to run before a bone's motion shows in them.
json MotherScene(const std::string& state, json bottle) {
    // The character is moved and turned away from the origin, so a position left in model space
    // cannot pass for one in world space.
    json mother = {{"name", "Mother"},
                   {"transform", {{"position", {2, 0, 1}}, {"rotation", {0, 90, 0}}}},
                   {"components", json::array({{{"type", "ModelRenderer"}, {"model", "mother.glb"}},
                                               {{"type", "Animator"},
                                                {"states", json::array({{{"name", "Wave"}, {"clip", state}}})}}})},
                   {"children", json::array({bottle})}};
    return {{"objects", json::array({mother, {{"name", "Table"}, {"transform", {{"position", {0, 1, 0}}}}}})}};
}

class BoneAttachmentTest : public AnimSceneTest {
public:
    // Runs before each test body, so every scene here can name mother.glb; the chain test adds its
    // second model itself.
    BoneAttachmentTest() { UseGameModel("mother.glb"); }
    // The bone's place in the world from the character's pose.
    Vec3 BoneInWorld(const std::string& bone) {
        auto& r = Get<ModelRenderer>("Mother");
        // The index is used without a check, so pass a bone that the model's skeleton has.
        const int j = r.GetModel()->skeleton.Find(bone);
        // The matrix gives the bone in the character's model space; the character's transform then
        // takes that point into the world.
        return r.transform().TransformPoint(r.ModelMatrices()[static_cast<size_t>(j)].Translation());
    }
};

// The tolerance holds per axis, so points may lie up to about 1.7 times eps apart along a
// diagonal.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(BoneAttachmentTest, FollowsItsBoneThroughAClipAndStopsWithAPause) {
    Load(MotherScene("wave", {{"name", "Bottle"}, {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.R"}}})}}));
    Frames(1);
    std::vector<Vec3> seen;
    // Samples fall five frames apart, from frame 6 to frame 31, so the first and last are 25
    // frames of waving apart.
    for (int i = 0; i < 6; ++i) {
        Frames(5);
        const Vec3 p = Obj("Mother/Bottle").transform().position();
        ExpectNear(p, BoneInWorld("hand.R"));
        seen.push_back(p);
    }
    // Without this check a clip that never played would pass, since a still bottle on a still hand
    // also matches.
    EXPECT_GT(Length(seen.front() - seen.back()), 0.02f) << "the waving hand moves, and the bottle with it";
    EXPECT_EQ(DescribeComponent(&Get<BoneAttachment>("Mother/Bottle"))["bone"], "hand.R");

    // Frames go on running at time scale 0, so the bottle has to hold within 1e-6, a hundred times
    // tighter than the default.
    eng.time().timeScale = 0;
    const Vec3 paused = Obj("Mother/Bottle").transform().position();
    Frames(20);
    ExpectNear(Obj("Mother/Bottle").transform().position(), paused, 1e-6f);
}

TEST_F(BoneAttachmentTest, TheSceneTransformIsTheOffsetFromTheBone) {
    Load(MotherScene("idle", {{"name", "Bottle"},
                              {"transform", {{"position", {0, -0.1, 0}}}},
                              {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.R"}}})}}));
    Frames(3);
    auto& r = Get<ModelRenderer>("Mother");
    const auto& m = r.ModelMatrices()[static_cast<size_t>(r.GetModel()->skeleton.Find("hand.R"))];
    // The offset goes through the bone's matrix first, so it is 0.1 along the bone's own axes and
    // turns with the hand, not 0.1 straight down in the world.
    const Vec3 want = r.transform().TransformPoint(m.TransformPoint({0, -0.1f, 0}));
    ExpectNear(Obj("Mother/Bottle").transform().position(), want);
}

TEST_F(BoneAttachmentTest, ReplacingKeepsTheWorldPositionWhenAsked) {
    Load(MotherScene("wave", {{"name", "Bottle"}, {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.R"}}})}}));
    auto ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 1, 0});
    auto* b = ball->AddComponent<BoneAttachment>();
    b->bone = "hand.L";
    // Set before AttachTo, because the position is checked straight after that call with no frame
    // in between.
    b->keepWorldPosition = true;
    Frames(1);
    b->AttachTo(&Obj("Mother"));
    EXPECT_EQ(ball->parent(), &Obj("Mother"));
    ExpectNear(ball->transform().position(), {0, 1, 0});
    Frames(1);
    ExpectNear(ball->transform().position(), {0, 1, 0}, 0.05f);  // held where it was, against the hand's motion since
    b->SetBone("head");
    ExpectNear(ball->transform().position(), {0, 1, 0}, 0.05f);
    // Taken afresh, because the ball may have drifted up to 0.05 from its first place while it was
    // held to moving bones.
    const Vec3 before = ball->transform().position();
    b->Detach();
    EXPECT_EQ(ball->parent(), nullptr);
    ExpectNear(ball->transform().position(), before);
    Frames(10);
    ExpectNear(ball->transform().position(), before);  // detached, it follows nothing

    // Without keepWorldPosition the offset carries over: it lands on the new bone.
    auto& bottle = Get<BoneAttachment>("Mother/Bottle");
    // The bottle has no offset in the scene, so it should end exactly on the head once a frame has
    // run.
    bottle.SetBone("head");
    Frames(1);
    ExpectNear(Obj("Mother/Bottle").transform().position(), BoneInWorld("head"));
}

TEST_F(BoneAttachmentTest, AChainOfBonesAndAnUnknownBone) {
    // The baby sits on the mother's hand, a rattle on the baby's.
    UseGameModel("baby.glb");
    // The baby is both an attached object and a character with bones of its own. Ball shows that
    // the mother is asked for a hand.L too, so the rattle must find its bone on the baby, its
    // nearest character.
    json baby = {{"name", "Baby"},
                 {"components", json::array({{{"type", "ModelRenderer"}, {"model", "baby.glb"}},
                                             {{"type", "BoneAttachment"}, {"bone", "hand.R"}}})},
                 {"children", json::array({{{"name", "Rattle"},
                                            {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.L"}}})}}})}};
    Load(MotherScene("wave", baby));
    Frames(10);
    ExpectNear(Obj("Mother/Baby").transform().position(), BoneInWorld("hand.R"));
    auto& br = Get<ModelRenderer>("Mother/Baby");
    const int hand = br.GetModel()->skeleton.Find("hand.L");
    // BoneInWorld knows just the mother, so the same sum is written out for the baby. A rattle
    // placed before the baby moved in the same frame would lag behind and miss this point.
    ExpectNear(Obj("Mother/Baby/Rattle").transform().position(),
               br.transform().TransformPoint(br.ModelMatrices()[static_cast<size_t>(hand)].Translation()));

    auto& rattle = Get<BoneAttachment>("Mother/Baby/Rattle");
    const Vec3 before = Obj("Mother/Baby/Rattle").transform().position();
    rattle.SetBone("tail");  // no such bone: it stays put
    Frames(3);
    // The bound is loose because the waving mother still carries the baby, and the rattle with it.
    EXPECT_LT(Length(Obj("Mother/Baby/Rattle").transform().position() - before), 0.2f);
}

}  // namespace
