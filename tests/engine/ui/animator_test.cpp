// Animators: triggers recorded in order, parameters and states, and the
// inverse-kinematics pass: which components hear it, and how long the goals set
// in it hold, whatever the order of the object's components.
#include "engine/ui/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "tests/engine/ui/ui_probe.h"

namespace {

using engine::Animator;
using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::GameObject;
using engine::Vec3;
using ui_test::UiTestIKProbe;
using Strings = std::vector<std::string>;

constexpr double kDt = 1.0 / 60;

TEST(AnimatorTriggers, RecordedInOrderAndReset) {
    engine::Engine eng;
    auto go = GameObject::Create("Mother");
    auto* anim = go->AddComponent<Animator>();
    const auto& type = Animator::StaticType();
    anim->SetTrigger("Pick");
    // The same trigger operation, reached by its registered name with a string argument. It sits
    // between two direct calls to show that both routes append to one list.
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetTrigger"), std::string("Cry")));
    anim->SetTrigger("Pick");
    EXPECT_EQ(anim->triggers, (Strings{"Pick", "Cry", "Pick"}));
    EXPECT_TRUE(anim->IsTriggerSet("Pick"));

    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("ResetTrigger"), std::string("Pick")));
    // "Pick" was fired twice, yet a single reset clears it. Whether a trigger is set is therefore
    // kept apart from the list of firings, which still holds three entries.
    EXPECT_FALSE(anim->IsTriggerSet("Pick"));
    EXPECT_TRUE(anim->IsTriggerSet("Cry"));
    EXPECT_EQ(anim->triggers.size(), 3u) << "the record of fired triggers stays";
    // The driver sees the whole record, including a trigger that has since been reset.
    EXPECT_EQ(engine::DescribeComponent(anim)["triggers"], (engine::json{"Pick", "Cry", "Pick"}));

    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Play"), std::string("Idle")));
    EXPECT_EQ(anim->state, "Idle");
}

TEST(AnimatorParameters, StoredByNameWithDefaults) {
    engine::Engine eng;
    auto go = GameObject::Create("Baby");
    auto* anim = go->AddComponent<Animator>();
    // Reading a name that was never set is no error: it gives false or zero.
    EXPECT_FALSE(anim->GetBool("walk"));
    EXPECT_EQ(anim->GetFloat("speed"), 0);
    EXPECT_EQ(anim->GetInteger("mood"), 0);
    anim->SetBool("walk", true);
    anim->SetFloat("speed", 1.5f);
    anim->SetInteger("mood", 3);
    EXPECT_TRUE(anim->GetBool("walk"));
    EXPECT_EQ(anim->GetFloat("speed"), 1.5f);
    EXPECT_EQ(anim->GetInteger("mood"), 3);
    // "speed" holds 1.5 as a float by now, and a lookup among the bools still finds nothing.
    EXPECT_FALSE(anim->GetBool("speed")) << "each kind has its own names";
}

// The animator and a probe on one object, in either order.
class IKPassTest : public ::testing::TestWithParam<bool> {
protected:
    engine::Engine eng;
    // Only the raw pointer is kept, since the handle from Create is a temporary. The tests rely on
    // the object living on without it.
    GameObject* go = GameObject::Create("Character").Get();
    Animator* anim = nullptr;
    UiTestIKProbe* probe = nullptr;
    bool holdHand = true;  // whether the probe sets the left hand in its pass

    // The parameter decides which component is added first. The callback is set once both exist,
    // and it uses anim only when a frame runs, so it works in either order.
    IKPassTest() {
        const bool animatorFirst = GetParam();
        if (animatorFirst) anim = go->AddComponent<Animator>();
        probe = go->AddComponent<UiTestIKProbe>();
        if (!animatorFirst) anim = go->AddComponent<Animator>();
        probe->onPass = [this](UiTestIKProbe&) {
            // Returning early sets nothing at all in this pass, which stands for a target that is
            // gone. The test can then tell values set anew from values left over.
            if (!holdHand) return;
            // Each value differs from the zero that an unset weight reads as, and the two goal
            // weights differ from each other, so mixing up position and rotation would show.
            anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.75f);
            anim->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
            anim->SetIKRotationWeight(AvatarIKGoal::LeftHand, 0.5f);
            anim->SetIKRotation(AvatarIKGoal::LeftHand, engine::Quat::Euler({0, 90, 0}));
            anim->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 0.75f);
            anim->SetIKHintPosition(AvatarIKHint::LeftElbow, {0, 1, 0});
        };
    }
};

TEST_P(IKPassTest, EveryComponentHearsThePassOnceAFrame) {
    eng.Frame(kDt);
    eng.Frame(kDt);
    // The probe notes the layer it is given on each pass. Two frames give exactly two entries,
    // both layer 0, whether the animator comes before or after it.
    EXPECT_EQ(probe->layers, (std::vector<int>{0, 0}));
}

TEST_P(IKPassTest, NoPassWhileTheAnimatorIsDisabledOrItsObjectInactive) {
    eng.Frame(kDt);
    anim->SetEnabled(false);
    eng.Frame(kDt);
    // The count stays at the 1 from the first frame, so the probe, though itself still enabled,
    // heard nothing while the animator was off.
    EXPECT_EQ(probe->layers.size(), 1u);
    anim->SetEnabled(true);
    eng.Frame(kDt);
    EXPECT_EQ(probe->layers.size(), 2u);
    go->SetActive(false);
    eng.Frame(kDt);
    go->SetActive(true);
    eng.Frame(kDt);
    // Two frames ran since the count was 2, one with the object inactive and one after it came
    // back. Only the second adds an entry.
    EXPECT_EQ(probe->layers.size(), 3u);
    engine::Destroy(anim);  // goes at the end of the next frame
    eng.Frame(kDt);
    // Destruction is deferred, so the animator still takes part in this frame and the count goes
    // from 3 to 4. From the next frame on it stays there.
    EXPECT_EQ(probe->layers.size(), 4u);
    eng.Frame(kDt);
    EXPECT_EQ(probe->layers.size(), 4u) << "a destroyed animator leaves the pass";
}

TEST_P(IKPassTest, GoalsSetInThePassHoldUntilTheNextPass) {
    eng.Frame(kDt);
    // These reads come after the frame has finished, so the goals must outlast the pass that set
    // them.
    EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.75f);
    EXPECT_EQ(anim->GetIKPosition(AvatarIKGoal::LeftHand), (Vec3{1, 2, 3}));
    EXPECT_EQ(anim->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.5f);
    EXPECT_EQ(anim->GetIKRotation(AvatarIKGoal::LeftHand), engine::Quat::Euler({0, 90, 0}));
    EXPECT_EQ(anim->GetIKHintPositionWeight(AvatarIKHint::LeftElbow), 0.75f);
    EXPECT_EQ(anim->GetIKHintPosition(AvatarIKHint::LeftElbow), (Vec3{0, 1, 0}));
    EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), 0) << "other limbs untouched";

    eng.Frame(kDt);
    // A second frame with the probe still setting the hand. If the weights were cleared after the
    // callback rather than before it, this would read 0.
    EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.75f) << "set again in the second pass";

    holdHand = false;  // the target went away
    eng.Frame(kDt);
    // Weights do not carry over from one pass to the next. With nothing set in this frame, all
    // three fall back to 0, so a limb is released simply by no longer setting it.
    EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_EQ(anim->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_EQ(anim->GetIKHintPositionWeight(AvatarIKHint::LeftElbow), 0);
}

// Bool() supplies false and true, so every test above runs once for each component order, and the
// lambda gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(ComponentOrder, IKPassTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AnimatorFirst" : "AnimatorLast"; });

TEST(AnimatorIK, WeightsAreClampedToOne) {
    engine::Engine eng;
    auto go = GameObject::Create("Character");
    auto* anim = go->AddComponent<Animator>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair is the weight written and the weight expected back. NaN must become 0: as NaN
    // equals nothing, not even itself, a stored NaN would fail the comparison below.
    const std::vector<std::pair<float, float>> cases = {{-1, 0}, {0.25f, 0.25f}, {1, 1}, {4, 1}, {nan, 0}};
    for (const auto& [in, out] : cases) {
        anim->SetIKPositionWeight(AvatarIKGoal::RightFoot, in);
        anim->SetIKRotationWeight(AvatarIKGoal::RightFoot, in);
        anim->SetIKHintPositionWeight(AvatarIKHint::RightKnee, in);
        // The look-at weight has no limb to name, but it follows the same 0 to 1 rule as the goal
        // and hint weights.
        anim->SetLookAtWeight(in);
        EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightFoot), out) << in;
        EXPECT_EQ(anim->GetIKRotationWeight(AvatarIKGoal::RightFoot), out) << in;
        EXPECT_EQ(anim->GetIKHintPositionWeight(AvatarIKHint::RightKnee), out) << in;
        EXPECT_EQ(anim->GetLookAtWeight(), out) << in;
    }
    anim->SetLookAtPosition({4, 5, 6});
    // Only weights are clamped. A position is a point in space and comes back as it was given,
    // here well above 1.
    EXPECT_EQ(anim->GetLookAtPosition(), (Vec3{4, 5, 6}));
}

TEST(AnimatorIK, GoalsAndHintsReadByNameFromScenes) {
    engine::LoadContext ctx;
    std::string err;
    AvatarIKGoal goal{};
    AvatarIKHint hint{};
    // Scene data names a goal or hint by its enumerator, and reading turns the string into the
    // value. Goals and hints have separate codecs, each with its own names.
    ASSERT_TRUE(engine::Codec<AvatarIKGoal>::Read("RightHand", goal, ctx, err));
    ASSERT_TRUE(engine::Codec<AvatarIKHint>::Read("LeftKnee", hint, ctx, err));
    EXPECT_EQ(goal, AvatarIKGoal::RightHand);
    EXPECT_EQ(hint, AvatarIKHint::LeftKnee);
    EXPECT_EQ(engine::Codec<AvatarIKHint>::Write(AvatarIKHint::RightElbow), "RightElbow");
    // An unknown name is refused through the return value, so the caller must check it before
    // using the goal.
    EXPECT_FALSE(engine::Codec<AvatarIKGoal>::Read("Head", goal, ctx, err));
}

}  // namespace
