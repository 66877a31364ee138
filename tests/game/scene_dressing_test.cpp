// The scene dressing behaviours on small scenes: walkers covering a fixed distance
// per frame and turning round on z, a cloud strip growing by physics step, spins
// about the object's own axes, limbs held to targets by inverse kinematics, the
// sky object gliding in and answering taps, and the data rules each states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/physics/character_controller.h"
#include "engine/render/ui_layout.h"
#include "engine/time/time.h"
#include "engine/ui/camera.h"
#include "engine/ui/environment.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/tap.h"
#include "game/audience_move.h"
#include "game/autorotate.h"
#include "game/cloud_move.h"
#include "game/set_ik_left.h"
#include "game/set_ik_right.h"
#include "game/sky_controller.h"
#include "tests/game/game_scenes_fixture.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::Vec3;
using game_test::SmallSceneTest;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A walker at `start` between A at (0, 0, zA) and B at (bx, 0, zB).
std::string WalkScene(Vec3 start, float zA, float zB, float bx = 0, const char* extra = "") {
    auto v = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return R"({"objects": [
      {"name": "A", "transform": {"position": )" + v({0, 0, zA}) + R"(}},
      {"name": "B", "transform": {"position": )" + v({bx, 0, zB}) + R"(}},
      {"name": "Walker", "transform": {"position": )" + v(start) + R"(},
       "components": [{"type": "AudienceMove", "pointA": "A", "pointB": "B")" + extra + R"(}]}
    ]})";
}

using AudienceMoveTest = SmallSceneTest;

TEST_F(AudienceMoveTest, CoversItsSpeedPerFrameWhateverTheFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
        SCOPED_TRACE(dt);
        Load(WalkScene({0, 0, 0}, 0, 100));
        Frames(1, dt);  // z0 is A's z, but it is heading for B: no turn
        Frames(9, dt);
        EXPECT_NEAR(Obj("Walker").transform().position().z, 3.0f, 1e-4);
        EXPECT_TRUE(Get<game::AudienceMove>("Walker").isRight);
    }
}

// Arrival is judged on z alone, one frame after landing; it faces its way on both walks.
TEST_F(AudienceMoveTest, WalksToEachEndTurnsRoundAndFacesItsWay) {
    Load(WalkScene({0, 0, 0}, 0, 1, 0, R"(, "speed": 0.4)"));
    auto& walker = Get<game::AudienceMove>("Walker");
    struct Step { float z; bool isRight; float yaw; };
    const Step steps[] = {
        {0.4f, true, 0}, {0.8f, true, 0}, {1.0f, true, 0},  // lands on B
        {1.0f, false, 180},                                 // turns the frame after
        {0.6f, false, 180}, {0.2f, false, 180}, {0.0f, false, 180},
        {0.0f, true, 0},
        {0.4f, true, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        Frames(1);
        EXPECT_NEAR(Obj("Walker").transform().position().z, steps[i].z, 1e-5);
        EXPECT_EQ(walker.isRight, steps[i].isRight);
        EXPECT_NEAR(Obj("Walker").transform().eulerAngles().y, steps[i].yaw, 1e-3);
    }
    ExpectNear(walker.pointBPosition, {0, 0, 1});
}

TEST_F(AudienceMoveTest, EndsLevelWithItsZTurnItBackOnTheFirstFrame) {
    Load(WalkScene({0, 0, 5}, 5, 5, 10));
    Frames(1);
    auto& walker = Get<game::AudienceMove>("Walker");
    EXPECT_FALSE(walker.isRight);
    ExpectNear(Obj("Walker").transform().position(), {0.3f, 0, 5});  // it did step towards B first
    EXPECT_NEAR(Obj("Walker").transform().eulerAngles().y, 180, 1e-3);
}

using CloudMoveTest = SmallSceneTest;

TEST_F(CloudMoveTest, WidthChangesByPhysicsStepWithoutLimit) {
    for (float change : {2.5f, -2.5f}) {
        SCOPED_TRACE(change);
        Load(R"({"objects": [{"name": "Cloud", "rect": {"size": [100, 30]}, "components": [
          {"type": "Image"}, {"type": "CloudMove", "changeValue": )" + std::to_string(change) + R"(, "stilValue": 100}]}]})");
        Frames(1, 0.02);
        const float start = Get<game::CloudMove>("Cloud").stilValue;
        Frames(60, 0.02);  // one physics step a frame
        engine::Time::SetTimeScale(0);
        Frames(30, 0.02);  // no steps in a pause
        engine::Time::SetTimeScale(1);
        EXPECT_FLOAT_EQ(Get<game::CloudMove>("Cloud").stilValue, start + 60 * change);
        EXPECT_FLOAT_EQ(Obj("Cloud").rect->size.x, start + 60 * change);  // negative once it has shrunk past 0
        EXPECT_FLOAT_EQ(Obj("Cloud").rect->size.y, 6.33f);
    }
}

using AutorotateTest = SmallSceneTest;

// Composed after the current rotation: the spin is about the object's own axes,
// so reading the local or the world rotation gives the same turn.
TEST_F(AutorotateTest, SpinsAboutItsOwnAxesInBothSpaces) {
    for (bool local : {true, false}) {
        SCOPED_TRACE(local);
        Load(R"({"objects": [{"name": "Parent", "transform": {"rotation": [0, 0, 90]}, "children": [
          {"name": "Top", "transform": {"rotation": [90, 0, 0]}, "components": [
            {"type": "Autorotate", "rotationSpeed": [0, 45, 0], "localSpace": )" + std::string(local ? "true" : "false") +
             "}]}]}]}");
        Frames(1);  // Start; the first frame spins by its own time
        const engine::Quat before = Obj("Parent/Top").transform().rotation();
        engine::Time::SetTimeScale(2);
        Frames(60);  // 2 s of game time: 90 degrees
        engine::Time::SetTimeScale(1);
        const engine::Quat expected = before * engine::Quat::Euler({0, 90, 0});
        const Vec3 up{0, 1, 0}, forward{0, 0, 1};
        ExpectNear(Obj("Parent/Top").transform().rotation().Rotate(up), expected.Rotate(up), 1e-3f);
        ExpectNear(Obj("Parent/Top").transform().rotation().Rotate(forward), expected.Rotate(forward), 1e-3f);
        EXPECT_EQ(Get<game::Autorotate>("Parent/Top").Trans(), &Obj("Parent/Top").transform());
    }
}

using IKHoldTest = SmallSceneTest;

TEST_F(IKHoldTest, HoldsOnlyThePartsThatHaveATarget) {
    struct Case { const char* targets; bool hint, goal; };
    const Case cases[] = {
        {"", false, false},  // no targets: the animation is left alone
        {R"(, "hintTarget": "Elbow")", true, false},
        {R"(, "goalTarget": "Grip")", false, true},
        {R"(, "hintTarget": "Elbow", "goalTarget": "Grip")", true, true},
    };
    for (const Case& c : cases)
        for (const char* type : {"SetIKLeft", "SetIKRight"}) {
            SCOPED_TRACE(std::string(type) + c.targets);
            Load(std::string(R"({"objects": [
              {"name": "Elbow", "transform": {"position": [1, 2, 3]}},
              {"name": "Grip", "transform": {"position": [4, 5, 6], "rotation": [0, 90, 0]}},
              {"name": "Mother", "components": [{"type": "Animator"},
                {"type": ")") + type + R"(", "hint": "RightKnee", "goal": "LeftFoot", "posWeight": 0.7, "rotWeight": 0.4)" +
                 c.targets + "}]}]}");
            Frames(2);
            const auto& anim = Get<engine::Animator>("Mother");
            EXPECT_FLOAT_EQ(anim.GetIKHintPositionWeight(AvatarIKHint::RightKnee), c.hint ? 0.7f : 0);
            EXPECT_FLOAT_EQ(anim.GetIKPositionWeight(AvatarIKGoal::LeftFoot), c.goal ? 0.7f : 0);
            EXPECT_FLOAT_EQ(anim.GetIKRotationWeight(AvatarIKGoal::LeftFoot), c.goal ? 0.4f : 0);
            if (c.hint) ExpectNear(anim.GetIKHintPosition(AvatarIKHint::RightKnee), {1, 2, 3});
            if (c.goal) {
                ExpectNear(anim.GetIKPosition(AvatarIKGoal::LeftFoot), {4, 5, 6});
                EXPECT_EQ(anim.GetIKRotation(AvatarIKGoal::LeftFoot), Obj("Grip").transform().rotation());
            }
            for (AvatarIKGoal other : {AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand})
                EXPECT_FLOAT_EQ(anim.GetIKPositionWeight(other), 0);  // only the chosen limb
        }
}

TEST_F(IKHoldTest, AGoneTargetLetsTheLimbGoBackToTheAnimation) {
    Load(R"({"objects": [{"name": "Grip", "transform": {"position": [4, 5, 6]}},
      {"name": "Mother", "components": [{"type": "Animator"},
        {"type": "SetIKLeft", "goal": "LeftHand", "goalTarget": "Grip", "posWeight": 1}]}]})");
    Frames(2);
    const auto& anim = Get<engine::Animator>("Mother");
    ASSERT_FLOAT_EQ(anim.GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);
    Obj("Grip").transform().SetPosition({7, 8, 9});
    Frames(1);
    ExpectNear(anim.GetIKPosition(AvatarIKGoal::LeftHand), {7, 8, 9});  // follows the target every frame
    engine::Destroy(&Obj("Grip"));
    Frames(2);
    EXPECT_FLOAT_EQ(anim.GetIKPositionWeight(AvatarIKGoal::LeftHand), 0);
}

using SkyControllerTest = SmallSceneTest;

std::string SkyScene(float speed, bool withAnimator) {
    return R"({"objects": [{"name": "Spot", "transform": {"position": [10, 20, 40]}},
      {"name": "Sun", "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true},)" +
           std::string(withAnimator ? R"({"type": "Animator"},)" : "") +
           R"({"type": "AudioSource", "clip": "chime"},
        {"type": "SkyController", "targetPosition": "Spot", "speed": )" + std::to_string(speed) + "}]}]}";
}

TEST_F(SkyControllerTest, GlidesAFractionOfTheRemainingWayEachFrame) {
    struct Case { float speed; Vec3 afterOne, afterTwo; };
    const Case cases[] = {
        {1, {10, 20, 40}, {10, 20, 40}},    // there in one frame
        {0, {0, 0, 0}, {0, 0, 0}},          // never moves
        {0.5f, {5, 10, 20}, {7.5f, 15, 30}},  // slows as it nears
        {3, {10, 20, 40}, {10, 20, 40}},    // taken as 1
        {-1, {0, 0, 0}, {0, 0, 0}},         // taken as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Load(SkyScene(c.speed, true));
        Frames(1);
        ExpectNear(Obj("Sun").transform().position(), c.afterOne);
        Frames(1);
        ExpectNear(Obj("Sun").transform().position(), c.afterTwo);
    }
}

TEST_F(SkyControllerTest, ATapFiresSunWhenItCanAndPlaysItsSound) {
    for (bool withAnimator : {true, false}) {
        SCOPED_TRACE(withAnimator);
        Load(SkyScene(0, withAnimator));
        Frames(1);
        ASSERT_TRUE(engine::TapObject(Obj("Sun")));
        EXPECT_EQ(Get<engine::AudioSource>("Sun").plays, 1);
        EXPECT_TRUE(Get<engine::AudioSource>("Sun").isPlaying);
        if (withAnimator) {
            EXPECT_EQ(Get<engine::Animator>("Sun").triggers, std::vector<std::string>{"Sun"});
        }
    }
}

// Each behaviour's data rule: what it fetches from its own object, or the ends it needs.
// Where the game's scenes carry their dressing: clouds over the start-up screen,
// the menu, the streets and the court; a sun over the menu's nursery window, the
// streets and the court; walkers on the streets and around the court.
class DressingPlacementTest : public game_test::GameScenesTest {
public:
    DressingPlacementTest() : GameScenesTest(1) {}
    template <class T>
    int Live() {
        int n = 0;
        eng.ForEachObject([&](engine::GameObject& go) {
            if (go.GetComponent<T>()) ++n;
        });
        return n;
    }
};

TEST_F(DressingPlacementTest, EverySceneCarriesItsCloudsSkyAndWalkers) {
    struct Case {
        const char* scene;
        bool clouds, sky, walkers;
    };
    const Case cases[] = {
        {"Start", true, false, false},
        {"MainMenu", true, true, false},
        {"GamePlay", true, true, true},
        {"BasketBall Scene", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(eng.LoadSceneNow(c.scene));
        EXPECT_EQ(Live<game::CloudMove>() > 0, c.clouds);
        EXPECT_EQ(Live<game::SkyController>() > 0, c.sky);
        EXPECT_EQ(Live<game::AudienceMove>() > 0, c.walkers);
        // What the clouds strip shows is a band of clouds, not a hairline as thin
        // as the strip's own rect.
        Frames(1);
        eng.ForEachObject([&](engine::GameObject& go) {
            if (!go.GetComponent<game::CloudMove>()) return;
            std::vector<const engine::GameObject*> pictures{&go};
            for (const auto& child : go.children()) pictures.push_back(child.get());
            for (const engine::GameObject* p : pictures) {
                const auto* image = p->GetComponent<engine::Image>();
                if (!image || image->color.a == 0) continue;
                const auto r = engine::render::CanvasRectOf(*p);
                ASSERT_TRUE(r.has_value());
                EXPECT_GE(r->height, 24) << p->Path() << " draws a line, not clouds";
            }
        });
    }
}

// The town's moving models: the windmill's sails and the cot's mobile turn on their
// own node while the rest of the model stands still, and a paused game holds them.
TEST_F(DressingPlacementTest, TheWindmillSailsAndTheCotMobileTurn) {
    ASSERT_TRUE(eng.LoadSceneNow("GamePlay"));
    Frames(1);
    for (const auto& [path, part] : {std::pair{"Dressing/Windmill", "Blades"}, std::pair{"Dressing/Mobile", "Spinner"}}) {
        SCOPED_TRACE(path);
        auto& renderer = Get<engine::ModelRenderer>(path);
        const engine::anim::Model* model = renderer.GetModel();
        ASSERT_NE(model, nullptr);
        const size_t joint = static_cast<size_t>(model->skeleton.Find(part));
        ASSERT_LT(joint, model->skeleton.size());
        // A direction across the turning axis: the sails turn about Z, the mobile about Y.
        const Vec3 across = std::string(part) == "Blades" ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        const auto pointing = [&] { return renderer.ModelMatrices()[joint].TransformVector(across); };
        const auto rootAt = [&] { return renderer.ModelMatrices()[0].Translation(); };
        const Vec3 before = pointing(), rootBefore = rootAt();
        Seconds(0.5);
        const Vec3 after = pointing(), rootAfter = rootAt();
        const float dot = before.x * after.x + before.y * after.y + before.z * after.z;
        EXPECT_LT(dot, 0.99f);  // turned by more than about 8 degrees
        EXPECT_NEAR(rootAfter.x, rootBefore.x, 1e-4f);
        EXPECT_NEAR(rootAfter.y, rootBefore.y, 1e-4f);
        EXPECT_NEAR(rootAfter.z, rootBefore.z, 1e-4f);
        engine::Time::SetTimeScale(0);
        const Vec3 held = pointing();
        Seconds(0.5);
        const Vec3 stillHeld = pointing();
        engine::Time::SetTimeScale(1);
        EXPECT_NEAR(stillHeld.x, held.x, 1e-5f);
        EXPECT_NEAR(stillHeld.y, held.y, 1e-5f);
        EXPECT_NEAR(stillHeld.z, held.z, 1e-5f);
    }
}

// The windmill's tower and the park's pond (its model, not a flat stand-in) are
// solid: the mother walking at either stops at its edge.
TEST_F(DressingPlacementTest, TheWindmillsTowerAndThePondHoldTheMotherOff) {
    ASSERT_TRUE(eng.LoadSceneNow("GamePlay"));
    Frames(1);
    EXPECT_EQ(Get<engine::ModelRenderer>("Dressing/Pond").node, "Pond");
    struct Case { const char* path; float halfDepth; };
    for (const Case c : {Case{"Dressing/Windmill", 1.6f}, Case{"Dressing/Pond", 2.6f}}) {
        SCOPED_TRACE(c.path);
        const Vec3 at = Obj(c.path).transform().position();
        auto& walker = Get<engine::CharacterController>("Player");
        Obj("Player").transform().SetPosition(at - Vec3{0, 0, 6});
        Frames(1);
        for (int i = 0; i < 120; ++i) {
            walker.Move({0, 0, 5 * float(game_test::kDt)});
            Frames(1);
        }
        const float z = Obj("Player").transform().position().z;
        EXPECT_LT(z, at.z - c.halfDepth);        // outside its base
        EXPECT_GT(z, at.z - c.halfDepth - 1.4f);  // and right up against it
    }
}

// The town's court stands fenced round: walking at it from the north, east, west
// or south she stops at the fence, and its gate in the south side lets her in.
TEST_F(DressingPlacementTest, TheTownCourtIsFencedAndItsGateLetsHerIn) {
    ASSERT_TRUE(eng.LoadSceneNow("GamePlay"));
    Frames(1);
    EXPECT_EQ(Get<engine::ModelRenderer>("Dressing/Court").node, "Court");
    EXPECT_EQ(Get<engine::ModelRenderer>("Dressing/Court/Hoop").node, "CourtHoop");
    const Vec3 court = Obj("Dressing/Court").transform().position();
    struct Case {
        const char* side;
        Vec3 from, way;  // from the court's centre; the way she walks
        bool in;         // she ends inside the fence
    };
    const Case cases[] = {
        {"north", {0, 0, 14}, {0, 0, -1}, false}, {"east", {8, 0, 0}, {-1, 0, 0}, false},
        {"west", {-8, 0, 0}, {1, 0, 0}, false},   {"south", {3, 0, -12}, {0, 0, 1}, false},
        {"gate", {-2, 0, -12}, {0, 0, 1}, true},
    };
    auto& walker = Get<engine::CharacterController>("Player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Obj("Player").transform().SetPosition(court + c.from);
        Frames(1);
        for (int i = 0; i < 120; ++i) {
            walker.Move(c.way * (5 * float(game_test::kDt)));
            Frames(1);
        }
        const Vec3 d = Obj("Player").transform().position() - court;
        const bool inside = std::fabs(d.x) < 6.5f && std::fabs(d.z) < 8.5f;
        EXPECT_EQ(inside, c.in) << d.x << ", " << d.z;
    }
}

// Each scene with a world has its own light; out of doors the fog takes the sky's
// colour, so the town's far edge fades into the sky instead of standing against it.
TEST_F(DressingPlacementTest, EachWorldHasItsLightAndTheFogMeetsTheSky) {
    struct Case {
        const char* scene;
        bool fog;
    };
    for (const Case& c : {Case{"MainMenu", false}, Case{"GamePlay", true}, Case{"BasketBall Scene", true}}) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(eng.LoadSceneNow(c.scene));
        Frames(1);
        const engine::Environment* env = engine::Environment::Current();
        ASSERT_NE(env, nullptr);
        EXPECT_GT(env->sunIntensity, 0.0f);
        EXPECT_EQ(env->fog, c.fog);
        if (!c.fog) continue;
        EXPECT_LT(env->fogStart, env->fogEnd);
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        for (float engine::Color::*channel : {&engine::Color::r, &engine::Color::g, &engine::Color::b})
            EXPECT_NEAR(env->fogColor.*channel, camera->backgroundColor.*channel, 1e-3f);
    }
}

TEST(SceneDressingData, MissingPiecesAreFaults) {
    struct Case { const char* what; std::string doc; std::string fault; };
    const Case cases[] = {
        {"walker without an end", R"({"objects": [{"name": "A"}, {"name": "W", "components": [{"type": "AudienceMove", "pointA": "A"}]}]})",
         "small.json: W: AudienceMove.pointB: not set"},
        {"walker whose B lies behind A", WalkScene({0, 0, 0}, 5, 2), "small.json: Walker: AudienceMove.pointB: lies behind pointA on z"},
        {"cloud without a picture", R"({"objects": [{"name": "C", "rect": {}, "components": [{"type": "CloudMove"}]}]})",
         "small.json: C: CloudMove: the object has no Image"},
        {"cloud without a rect", R"({"objects": [{"name": "C", "components": [{"type": "Image"}, {"type": "CloudMove"}]}]})",
         "small.json: C: CloudMove: the object has no rect"},
        {"left hold without an animator", R"({"objects": [{"name": "M", "components": [{"type": "SetIKLeft"}]}]})",
         "small.json: M: SetIKLeft: the object has no Animator"},
        {"right hold without an animator", R"({"objects": [{"name": "M", "components": [{"type": "SetIKRight"}]}]})",
         "small.json: M: SetIKRight: the object has no Animator"},
        {"sky without a target", R"({"objects": [{"name": "S", "components": [{"type": "AudioSource"}, {"type": "SkyController"}]}]})",
         "small.json: S: SkyController.targetPosition: not set"},
        {"sky without a sound", R"({"objects": [{"name": "T"}, {"name": "S", "components": [{"type": "SkyController", "targetPosition": "T"}]}]})",
         "small.json: S: SkyController: the object has no AudioSource"},
    };
    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto faults = game_test::FaultsOf(c.doc);
        ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
        EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
}

}  // namespace
