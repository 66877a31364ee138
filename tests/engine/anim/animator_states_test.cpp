// The Animator's states and transitions from scene data: clips playing on
// scaled time, once and looping, cross-fades, triggers and parameters.
#include <gtest/gtest.h>

#include "engine/anim/model_renderer.h"
#include "engine/ui/animator.h"
#include "tests/engine/anim/anim_scene_fixture.h"

namespace {

using namespace engine;
using anim_test::AnimSceneTest;
using anim_test::json;

// Builds the smallest scene these tests need: one object, "Arm", that draws arm.glb and has an
// Animator with the states and transitions given. Most tests pass the result to Load, which
// demands a scene without faults, then step frames of 1/60 s and read the Animator and the pose.
// The refusal test hands it straight to SceneLoader::Build, because there the faults are the
// result.
json ArmScene(json states, json transitions) {
    return {{"objects",
             json::array({{{"name", "Arm"},
                           {"components", json::array({{{"type", "ModelRenderer"}, {"model", "arm.glb"}},
                                                       {{"type", "Animator"}, {"states", states}, {"transitions", transitions}}})}}})}};
}

class AnimatorStates : public AnimSceneTest {
public:
    Animator& anim() { return Get<Animator>("Arm"); }
    // The arm's tip (x = 2 at rest) in model space under the current pose.
    Vec3 Tip() {
        // Joint 2 is the elbow, one unit out from the shoulder, and the tip lies one unit beyond
        // it. At rest that gives x = 1 + 1 = 2; with the elbow bent 90 degrees the tip is at (1,
        // 1).
        const auto models = Get<ModelRenderer>("Arm").ModelMatrices();
        return models[2].TransformPoint({1, 0, 0});
    }
};

TEST_F(AnimatorStates, AOnceClipStopsOnItsLastPoseAndAPauseStopsClips) {
    Load(ArmScene(json::array({{{"name", "Bend"}, {"clip", "bend"}, {"loop", false}}}), json::array()));
    // The first frame only enters the starting state, at clip time 0. Time counts from the next
    // one, so the 30 frames below give exactly 0.5 s.
    Frames(1);
    EXPECT_EQ(anim().state, "Bend");
    Frames(30);  // half a second: 45 degrees
    EXPECT_NEAR(anim().clipTime, 0.5f, 1e-3f);
    EXPECT_NEAR(Tip().y, std::sin(45 * kDegToRad), 1e-3f);
    Frames(90);  // well past the end: held at 90 degrees
    EXPECT_FLOAT_EQ(anim().clipTime, 1);
    EXPECT_NEAR(Tip().x, 1, 1e-4f);
    EXPECT_NEAR(Tip().y, 1, 1e-4f);

    // Looping, and paused: the clip time stands still while the scale is 0.
    anim().Play("Bend");
    // The loop flag is changed on the live state, so the clip keeps running however long the
    // frames below take.
    anim().states[0].loop = true;
    Frames(12);
    // Sampled rather than computed, so the checks below depend only on what happens after this
    // point.
    const float before = anim().clipTime;
    eng.time().timeScale = 0;
    Frames(30);
    EXPECT_FLOAT_EQ(anim().clipTime, before);
    eng.time().timeScale = 1;
    // Six frames at 1/60 s are the 0.1 s expected below; time spent paused must not be caught up.
    Frames(6);
    EXPECT_NEAR(anim().clipTime, before + 0.1f, 1e-3f);
}

TEST_F(AnimatorStates, ALoopWrapsAndSpeedScalesIt) {
    // No "loop" member is given here, and the clip still wraps: looping is the default.
    Load(ArmScene(json::array({{{"name", "Bend"}, {"clip", "bend"}, {"speed", 2.0}}}), json::array()));
    // The factors are chosen to cancel, 2 x 0.5 = 1. If only the state's speed counted, 90 frames
    // would give 3 clip seconds and wrap to about 0; with the animator's alone they would give
    // 0.75. Either would miss the 0.5 expected.
    Get<Animator>("Arm").speed = 0.5f;  // the animator's speed multiplies the state's
    Frames(1);
    Frames(90);  // 1.5 s at 1x: 1.5 clip seconds, wrapped to 0.5
    EXPECT_NEAR(anim().clipTime, 0.5f, 1e-3f);
}

TEST_F(AnimatorStates, ACrossFadeWeighsToOneAndEndsOnTheNewState) {
    // The first state listed is the one the Animator starts in. The transition names no "from", so
    // it can be taken from Raise.
    Load(ArmScene(json::array({{{"name", "Raise"}, {"clip", "raise"}}, {{"name", "Bend"}, {"clip", "bend"}}}),
                  json::array({{{"to", "Bend"}, {"trigger", "Go"}, {"fade", 0.5}}})));
    Frames(1);
    EXPECT_EQ(anim().CurrentState()->name, "Raise");
    anim().SetTrigger("Go");
    Frames(1);
    // The state's name changes as soon as the fade begins, not when it ends; the old state is then
    // reachable only through FadingFromState.
    EXPECT_EQ(anim().state, "Bend");
    EXPECT_TRUE(anim().IsFading());
    EXPECT_FALSE(anim().IsTriggerSet("Go")) << "the transition consumes its trigger";
    float last = 0;
    // A fade of 0.5 s is 30 frames. These 29 stay inside it, and the new state's weight must grow
    // on each one; the two frames after the loop carry it past the end with room for rounding.
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        const auto [from, to] = anim().FadeWeights();
        EXPECT_NEAR(from + to, 1, 1e-6f);
        EXPECT_GT(to, last);
        last = to;
        ASSERT_NE(anim().FadingFromState(), nullptr);
        EXPECT_EQ(anim().FadingFromState()->name, "Raise");
    }
    Frames(2);
    EXPECT_FALSE(anim().IsFading());
    EXPECT_EQ(anim().FadeWeights(), (std::pair<float, float>{0, 1}));
    EXPECT_EQ(anim().CurrentState()->name, "Bend");
    // The pose is Bend's alone: the shoulder is back at rest, the elbow bent.
    EXPECT_NEAR(Get<ModelRenderer>("Arm").ModelMatrices()[2].Translation().y, 0, 1e-4f);
}

TEST_F(AnimatorStates, ATriggerDuringAFadeFadesOnFromThePoseShown) {
    Load(ArmScene(json::array({{{"name", "Raise"}, {"clip", "raise"}}, {{"name", "Bend"}, {"clip", "bend"}},
                               {{"name", "Still"}, {"clip", "none"}}}),
                  json::array({{{"to", "Bend"}, {"trigger", "Go"}, {"fade", 0.5}},
                               {{"to", "Still"}, {"trigger", "Stop"}, {"fade", 0.5}}})));
    // The raise clip turns 90 degrees in 2 s, so after 59 counted frames the shoulder is at about
    // 44 degrees.
    Frames(60);  // the shoulder is raised some way
    anim().SetTrigger("Go");
    // About halfway through the 30-frame fade, so the pose shown is a blend that neither state has
    // by itself.
    Frames(15);
    ASSERT_TRUE(anim().IsFading());
    const Vec3 shown = Tip();
    anim().SetTrigger("Stop");
    Frames(1);
    EXPECT_EQ(anim().state, "Still");
    EXPECT_EQ(anim().FadingFromState(), nullptr) << "it fades from a held pose, not a state";
    EXPECT_NEAR(anim().FadeWeights().first + anim().FadeWeights().second, 1, 1e-6f);
    // One frame moves a half-second fade by only about a thirtieth. Starting from Bend's own pose
    // instead of the blend would drop the shoulder at once and move the tip much further than 0.1.
    EXPECT_LT(Length(Tip() - shown), 0.1f) << "no jump when the second fade begins";
    Frames(40);
    EXPECT_FALSE(anim().IsFading());
    EXPECT_EQ(anim().CurrentState()->name, "Still");
    EXPECT_NEAR(Tip().x, 2, 1e-4f);  // a clip the model lacks: the rest pose
}

TEST_F(AnimatorStates, ParametersAndAClipsEndMoveBetweenStates) {
    // Idle and Walk share a clip, so only the state's name tells them apart. The fades are 0,
    // which makes each switch complete in a single frame. The last transition has neither trigger
    // nor parameter: it waits for Wave's clip to end.
    Load(ArmScene(json::array({{{"name", "Idle"}, {"clip", "raise"}},
                               {{"name", "Walk"}, {"clip", "raise"}},
                               {{"name", "Wave"}, {"clip", "bend"}, {"loop", false}}}),
                  json::array({{{"from", "Idle"}, {"to", "Walk"}, {"parameter", "Speed"}, {"condition", "Greater"}, {"threshold", 0.1}, {"fade", 0}},
                               {{"from", "Walk"}, {"to", "Idle"}, {"parameter", "Speed"}, {"condition", "Less"}, {"threshold", 0.1}, {"fade", 0}},
                               {{"to", "Wave"}, {"parameter", "Waving"}, {"condition", "True"}, {"fade", 0}},
                               {{"from", "Wave"}, {"to", "Idle"}, {"fade", 0}}})));
    Frames(1);
    EXPECT_EQ(anim().state, "Idle");
    anim().SetFloat("Speed", 2);
    Frames(1);
    EXPECT_EQ(anim().state, "Walk");
    Frames(5);
    EXPECT_EQ(anim().state, "Walk") << "a parameter transition does not re-enter its own state";
    // If the state were entered again on each frame, its clip time would stay at 0.
    EXPECT_GT(anim().clipTime, 0);
    anim().SetFloat("Speed", 0);
    Frames(1);
    EXPECT_EQ(anim().state, "Idle");
    anim().SetBool("Waving", true);
    Frames(1);
    EXPECT_EQ(anim().state, "Wave");
    // Cleared while Wave still plays: the transition to Wave has no "from", so a parameter left
    // true would pull the Animator out of Idle again after the clip ends.
    anim().SetBool("Waving", false);
    // Bend lasts 1 s, or 60 frames: 59 leave it just short of its end, and two more take it past.
    Frames(59);
    EXPECT_EQ(anim().state, "Wave");
    Frames(2);  // the once clip has played out
    EXPECT_EQ(anim().state, "Idle");
}

TEST_F(AnimatorStates, DriverValueGivesStateClipAndTime) {
    Load(ArmScene(json::array({{{"name", "Bend"}, {"clip", "bend"}}}), json::array()));
    // One frame to enter the state and 30 that advance it, hence 0.5 s.
    Frames(31);
    const json v = DescribeComponent(&anim());
    EXPECT_EQ(v["state"], "Bend");
    EXPECT_EQ(v["clip"], "bend");
    EXPECT_NEAR(v["time"].get<float>(), 0.5f, 1e-3f);
}

TEST_F(AnimatorStates, BadStatesAndTransitionsAreRefusedByTheLoaderWithTheirMember) {
    std::vector<std::string> faults;
    // The clip is a number where a name belongs. The fault must lead an author to the place: the
    // object, the member and the key inside it.
    SceneLoader::Build(ArmScene(json::array({{{"name", "Bend"}, {"clip", 3}}}), json::array()), "anim.json", faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Arm"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("states"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("\"clip\""), std::string::npos) << faults[0];
    faults.clear();
    // No state "A" exists in this scene, yet exactly one fault is expected, the one about the
    // condition.
    SceneLoader::Build(ArmScene(json::array(), json::array({{{"to", "A"}, {"condition", "Sometimes"}}})), "anim.json", faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("condition"), std::string::npos) << faults[0];
    faults.clear();
    // The known key is "fade"; a misspelt one must be reported rather than silently ignored.
    SceneLoader::Build(ArmScene(json::array(), json::array({{{"to", "A"}, {"fadeTime", 1}}})), "anim.json", faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("unknown member \"fadeTime\""), std::string::npos) << faults[0];
}

}  // namespace

namespace {

TEST_F(AnimSceneTest, ACarsWheelsTurnWithItsClipAndTheFrontOnesSteer) {
    // The model has to be in the fixture's folder before the scene loads, since this engine's
    // model cache looks there and not in the game's folder.
    UseGameModel("family_car.glb");
    Load({{"objects", json::array({{{"name", "Car"},
                                     {"components", json::array({{{"type", "ModelRenderer"}, {"model", "family_car.glb"}},
                                                                 {{"type", "Animator"}, {"states", json::array({{{"name", "Drive"}, {"clip", "drive"}}})}}})}}})}});
    auto& r = Get<engine::ModelRenderer>("Car");
    auto& a = Get<engine::Animator>("Car");
    Frames(1);
    const auto& s = r.GetModel()->skeleton;
    // Reads the matrices afresh on every call, so the same lambda gives the pose of whichever
    // frame ran last.
    auto rotation = [&](const char* joint) { return r.ModelMatrices()[static_cast<size_t>(s.Find(joint))].Rotation(); };
    // A wheel rolls about its own X axis, which rolling leaves in place. The direction of that
    // axis therefore shows steering alone.
    auto axle = [&](const char* joint) { return rotation(joint).Rotate({1, 0, 0}); };
    const engine::Quat rolled = rotation("wheel.RL");
    Frames(10);
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // below 0.99 means a turn of more than about 16 degrees. The absolute value is taken because q
    // and -q are the same rotation.
    EXPECT_LT(std::fabs(engine::anim::Dot(rotation("wheel.RL"), rolled)), 0.99f) << "the wheels roll";
    EXPECT_NEAR(axle("wheel.FL").z, 0, 1e-4f);

    a.SetJointRotation("steer.FL", engine::Quat::AxisAngle({0, 1, 0}, 30));
    Frames(1);
    // Turning (1, 0, 0) by 30 degrees about Y gives (0.87, 0, -0.5). The wheel follows the
    // steering joint above it, and the right wheel, with a joint of its own, stays straight.
    EXPECT_NEAR(axle("wheel.FL").z, -std::sin(30 * engine::kDegToRad), 1e-4f) << "the front left wheel steers";
    EXPECT_NEAR(axle("wheel.FR").z, 0, 1e-4f);
    // Removing the override hands the joint back to the clip, so the axle is straight again one
    // frame later.
    a.ClearJointRotation("steer.FL");
    Frames(1);
    EXPECT_NEAR(axle("wheel.FL").z, 0, 1e-4f);
}

}  // namespace
