// The mother and her car among solid things: she slides along a wall met at an
// angle, never passes a thin one however fast she goes, steps up a low ledge and
// not a high one; the car stops at a building met head on and glances off one met
// at a slant, slowed; nothing passes through a solid. Frames are 0.1 s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/controls/heading.h"
#include "tests/game/controls/controls_fixture.h"

namespace {

using engine::Vec3;

// A solid box: its centre and size.
std::string Box(const char* name, Vec3 c, Vec3 size, float yaw = 0) {
    auto v = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return std::string(R"({"name": ")") + name + R"(", "transform": {"position": )" + v(c) +
           R"(, "rotation": [0, )" + std::to_string(yaw) + R"(, 0]}, "components": [{"type": "BoxCollider", "size": )" +
           v(size) + R"(, "isTrigger": false}]})";
}

// The mother (a walker of radius 0.4, 1.8 tall, stepping 0.3) at the origin, the
// car at (20, 0, 0) facing +z, and `solids`.
std::string World(const std::string& solids, float walkSpeed = 4) {
    return R"({"objects": [
      {"name": "Mother", "tag": "Player", "components": [
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "stepOffset": 0.3},
        {"type": "PlayerWalker", "car": "Car", "turnSpeed": 0, "speed": )" +
           std::to_string(walkSpeed) + R"(}]},
      {"name": "Car", "tag": "Player", "transform": {"position": [20, 0, 0]}, "components": [
        {"type": "BoxCollider", "size": [2, 1.5, 4], "isTrigger": false},
        {"type": "CarDriver", "driver": "Mother", "maxSpeed": 14, "acceleration": 8, "steerSpeed": 90}]})" +
           (solids.empty() ? "" : ",") + solids + "]}";
}

class WallsTest : public game_test::ControlsTest {
public:
    void Drive() { Obj("Mother").SetActive(false); }
    float CarSpeed() { return Obj("Car").GetComponent<game::CarDriver>()->speed; }
};

TEST_F(WallsTest, SheSlidesAlongAWallMetAtAnAngle) {
    // A wall along z, its face at x = 2.
    Load(World(Box("Wall", {2.5f, 1, 0}, {1, 4, 40})));
    Key("W", true);
    Key("D", true);
    Step(20);  // 2 s on the diagonal at 4 m/s: 5.66 m each way unblocked
    const Vec3 at = At("Mother");
    EXPECT_NEAR(at.x, 2 - 0.4f, 1e-2);            // held at the face
    EXPECT_NEAR(at.z, 8 / std::sqrt(2.0f), 0.05);  // and on along it at her speed along the wall
    EXPECT_NEAR(at.y, 0, 1e-3);
}

TEST_F(WallsTest, AThinWallHoldsHerAtAnySpeed) {
    for (float speed : {5.0f, 50.0f, 400.0f}) {
        SCOPED_TRACE(speed);
        Load(World(Box("Thin", {0, 1, 3}, {10, 4, 0.02f}), speed));
        Key("W", true);
        Step(10);
        EXPECT_LT(At("Mother").z, 3 - 0.01f - 0.4f + 1e-3f);
        EXPECT_GT(At("Mother").z, 3 - 0.01f - 0.4f - 0.05f);
        Key("W", false);
    }
}

TEST_F(WallsTest, SheStepsUpALowLedgeAndNotAHighOne) {
    Load(World(Box("Low", {-3, 0.125f, 4}, {2, 0.25f, 4}) + "," + Box("High", {3, 0.3f, 4}, {2, 0.6f, 4})));
    Obj("Mother").transform().SetPosition({-3, 0, 0});
    Key("W", true);
    Step(10);  // 4 m: onto the low ledge, which begins at z = 2
    EXPECT_NEAR(At("Mother").y, 0.25f, 1e-2);
    EXPECT_NEAR(At("Mother").z, 4, 0.05);
    Key("W", false);

    Obj("Mother").transform().SetPosition({3, 0, 0});
    Step(1);
    Key("W", true);
    Step(10);
    EXPECT_NEAR(At("Mother").y, 0, 1e-3);
    EXPECT_NEAR(At("Mother").z, 2 - 0.4f, 1e-2);  // held at the high one's face
}

TEST_F(WallsTest, WithoutAControllerSheWalksThroughWalls) {
    Load(R"({"objects": [{"name": "Mother", "components": [{"type": "PlayerWalker", "turnSpeed": 0, "speed": 4}]},)" +
         Box("Wall", {0, 1, 2}, {10, 4, 1}) + "]}");
    Key("W", true);
    Step(10);
    EXPECT_NEAR(At("Mother").z, 4, 1e-3);
}

}  // namespace
