// The follow camera: it eases towards the mother plus its offset and looks at
// her, rides behind the car once it is driven, stands still in a pause and moves
// no camera but its own; a wall behind the player brings it in on her side.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/camera.h"
#include "game/controls/follow_camera.h"
#include "game/controls/heading.h"
#include "tests/game/controls/controls_fixture.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::Vec3;
using game_test::ExpectNear;

std::string World(const std::string& follow, const std::string& more = "") {
    return R"({"objects": [
      {"name": "Mother", "tag": "Player", "transform": {"position": [0, 0, 0]},
       "components": [{"type": "PlayerWalker", "car": "Car", "speed": 4, "turnSpeed": 0}]},
      {"name": "Car", "transform": {"position": [20, 0, 0]},
       "components": [{"type": "CarDriver", "driver": "Mother", "maxSpeed": 10, "acceleration": 5}]},
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 30, -40]},
       "components": [{"type": "Camera"},
                      {"type": "FollowCamera", "player": "Mother", "car": "Car", "offset": [0, 8, -10],
                       "carOffset": [0, 6, -12], "lookHeight": 1, )" + follow + R"(}]},
      {"name": "Guide", "transform": {"position": [5, 40, 5], "rotation": [90, 0, 0]},
       "components": [{"type": "Camera", "enabled": false}]})" + more + R"(
    ]})";
}

class FollowCameraTest : public game_test::ControlsTest {
public:
    game::FollowCamera& Follow() { return Get<game::FollowCamera>("Main Camera"); }
    // The direction the camera looks along.
    Vec3 Looking() { return Obj("Main Camera").transform().rotation().Rotate({0, 0, 1}); }
    void ExpectLooksAt(Vec3 point) {
        const Vec3 d = point - At("Main Camera");
        const Vec3 l = Looking();
        const Vec3 want = d * (1 / Length(d));
        ExpectNear(l, want, 1e-3f);
    }
};

TEST_F(FollowCameraTest, ItStartsBehindTheMotherAndKeepsUpWithHer) {
    Load(World(R"("smoothing": 0)"));
    Step(1);
    ExpectNear(At("Main Camera"), {0, 8, -10});
    ExpectLooksAt({0, 1, 0});
    Key("D", true);
    Step(10);
    ExpectNear(At("Main Camera"), {4, 8, -10});
    ExpectLooksAt({4, 1, 0});
}

TEST_F(FollowCameraTest, ItEasesTowardsItsGoalAtTheSmoothingRate) {
    Load(World(R"("smoothing": 2)"));
    Step(1);  // snapped on its first frame
    Obj("Mother").transform().SetPosition({10, 0, 0});
    Step(1);
    const float k = 1 - std::exp(-2 * 0.1f);
    ExpectNear(At("Main Camera"), {10 * k, 8, -10});
    ExpectLooksAt({10, 1, 0});
    Step(60);
    ExpectNear(At("Main Camera"), {10, 8, -10}, 1e-2f);
}

TEST_F(FollowCameraTest, ItSwitchesToTheCarWhenTheCarIsDrivenAndRidesBehindIt) {
    Load(World(R"("smoothing": 0)"));
    Step(1);
    EXPECT_EQ(Follow().Target(), &Obj("Mother"));
    Obj("Mother").SetActive(false);  // she gets in
    EXPECT_EQ(Follow().Target(), &Obj("Car"));
    Step(1);
    ExpectNear(At("Main Camera"), {20, 6, -12});
    Obj("Car").transform().SetRotation(engine::Quat::Euler({0, 90, 0}));  // the car now faces +x
    Step(1);
    ExpectNear(At("Main Camera"), {8, 6, 0});  // behind it again
    ExpectLooksAt({20, 1, 0});
    Obj("Mother").SetActive(true);  // she gets out
    Step(1);
    ExpectNear(At("Main Camera"), {0, 8, -10});
}

TEST_F(FollowCameraTest, ACarOffsetInTheWorldFrameDoesNotTurnWithTheCar) {
    Load(World(R"("smoothing": 0, "carOffsetTurns": false)"));
    Get<game::CarDriver>("Car").SetDriving(true);
    Obj("Car").transform().SetRotation(engine::Quat::Euler({0, 90, 0}));
    Step(1);
    ExpectNear(At("Main Camera"), {20, 6, -12});
}

TEST_F(FollowCameraTest, ItStandsStillInAPauseAndMovesNoOtherCamera) {
    Load(World(R"("smoothing": 3)"));
    Step(1);
    // A guide view takes over: the main view is switched off, the guide's on.
    Obj("Main Camera").GetComponent<engine::Camera>()->SetEnabled(false);
    Obj("Guide").GetComponent<engine::Camera>()->SetEnabled(true);
    Obj("Mother").transform().SetPosition({6, 0, 6});
    engine::Time::SetTimeScale(0);
    Step(10);
    ExpectNear(At("Main Camera"), {0, 8, -10});
    engine::Time::SetTimeScale(1);
    Step(40);
    ExpectNear(At("Guide"), {5, 40, 5});
    EXPECT_NEAR(Obj("Guide").transform().eulerAngles().x, 90, 1e-2);
    ExpectNear(At("Main Camera"), {6, 8, -4}, 1e-2f);  // the main view kept up behind the guide
}

// A wall across the world behind the mother: 20 m wide, 10 tall, its faces at z = -3.9 and -4.1.
const char* kWallBehind = R"(,
      {"name": "Wall", "transform": {"position": [0, 5, -4]},
       "components": [{"type": "BoxCollider", "size": [20, 10, 0.2], "isTrigger": false}]})";

TEST_F(FollowCameraTest, AWallBehindHerBringsItInOnHerSide) {
    Load(World(R"("smoothing": 0, "wallMargin": 0.3)", kWallBehind));
    Step(2);
    // On the line from where it looks (her head) to its goal, 0.3 in front of the wall.
    const Vec3 eye{0, 1, 0}, goal{0, 8, -10};
    const Vec3 cam = At("Main Camera");
    const Vec3 dir = (goal - eye) * (1 / Length(goal - eye));
    ExpectNear(cam, eye + dir * ((-3.9f) / dir.z - 0.3f), 2e-3f);  // the face met, then 0.3 back
    EXPECT_GT(cam.z, -3.9f);
    ExpectLooksAt(eye);
}

TEST_F(FollowCameraTest, EasingItNeverCrossesTheWallAndItGoesBackOutOnceClear) {
    Load(World(R"("smoothing": 3)", kWallBehind));
    Step(2);
    Key("W", true);
    for (int i = 0; i < 40; ++i) {  // she walks 16 m away from the wall
        Step(1);
        EXPECT_GT(At("Main Camera").z, -3.9f) << i;
    }
    Key("W", false);
    Step(40);
    ExpectNear(At("Main Camera"), At("Mother") + Vec3{0, 8, -10}, 1e-2f);  // the way clear: at its offset
    Key("S", true);
    for (int i = 0; i < 40; ++i) {  // and back against the wall
        Step(1);
        EXPECT_GT(At("Main Camera").z, -3.9f) << i;
    }
}

TEST_F(FollowCameraTest, WithAvoidWallsOffItStandsWhereItsOffsetSays) {
    Load(World(R"("smoothing": 0, "avoidWalls": false)", kWallBehind));
    Step(2);
    ExpectNear(At("Main Camera"), {0, 8, -10});
}

// A room 6 m square round (10, 0, 0) where the camera frames her closer, and the car's road through it.
const char* kRoom = R"(,
      {"name": "Room", "transform": {"position": [10, 1, 0]},
       "components": [{"type": "CameraZone", "size": [6, 4, 6], "offset": [0, 4, -3]}]})";

TEST_F(FollowCameraTest, InARoomItFramesHerFromTheRoomsOffsetAndOutsideFromItsOwn) {
    Load(World(R"("smoothing": 0, "zones": ["Room"])", kRoom));
    Step(1);
    ExpectNear(At("Main Camera"), {0, 8, -10});  // outside: its own offset
    Obj("Mother").transform().SetPosition({10, 0, 2});
    Step(1);
    ExpectNear(At("Main Camera"), {10, 4, -1});  // in the room
    ExpectLooksAt({10, 1, 2});
    Obj("Room").SetActive(false);  // a room switched off frames nothing
    Step(1);
    ExpectNear(At("Main Camera"), {10, 8, -8});
    Obj("Room").SetActive(true);
    Obj("Mother").SetActive(false);  // driving through it, the car keeps its own offset
    Obj("Car").transform().SetPosition({10, 0, 0});
    Step(1);
    ExpectNear(At("Main Camera"), {10, 6, -12});
}

TEST_F(FollowCameraTest, ItEasesIntoTheRoomsViewAtTheSmoothingRate) {
    Load(World(R"("smoothing": 2, "zones": ["Room"])", kRoom));
    Step(1);
    Obj("Mother").transform().SetPosition({10, 0, 0});
    Obj("Main Camera").transform().SetPosition({10, 8, -10});
    Step(1);
    const float k = 1 - std::exp(-2 * 0.1f);
    ExpectNear(At("Main Camera"), Vec3{10, 8, -10} + (Vec3{10, 4, -3} - Vec3{10, 8, -10}) * k);
}

TEST(CameraZone, ABoxWithoutSizeIsAFault) {
    const auto faults = game_test::FaultsOf(R"({"objects": [
      {"name": "Room", "components": [{"type": "CameraZone", "size": [6, 0, 6]}]}]})");
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find("size"), std::string::npos) << faults[0];
}

TEST(Heading, LookAtAndTurnTowardsAgreeWithTheEngineAxes) {
    // Looking down at 30 degrees towards +z, as the scene's cameras do.
    const engine::Quat q = game::heading::LookAt({0, 10, 0}, {0, 0, 10 * std::sqrt(3.0f)});
    EXPECT_NEAR(q.ToEuler().x, 30, 1e-2);
    EXPECT_NEAR(q.ToEuler().y, 0, 1e-2);
    EXPECT_NEAR(game::heading::TurnTowards(350, 10, 5), 355, 1e-4);
    EXPECT_NEAR(game::heading::TurnTowards(10, 350, 50), -10, 1e-4);
    EXPECT_NEAR(game::heading::Of({-1, 0, 0}), -90, 1e-4);
}

}  // namespace
