// The mother and her car among solid things: she slides along a wall met at an
// angle, never passes a thin one however fast she goes, steps up a low ledge (and
// down off it) and not a high one; the car stops at a building met head on and
// glances off one met at a slant, slowed; nothing passes through a solid. Frames
// are 0.1 s.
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

// The mother (a walker of radius 0.4, 1.8 tall, stepping 0.3, on the ground) at the origin, the
// car at (20, 0, 0) facing +z, and `solids`.
std::string World(const std::string& solids, float walkSpeed = 4) {
    return R"({"objects": [
      {"name": "Mother", "tag": "Player", "components": [
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "stepOffset": 0.3, "followGround": true},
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
    Step(10);  // and down off its far end, at z = 6
    EXPECT_NEAR(At("Mother").y, 0, 1e-3);
    EXPECT_NEAR(At("Mother").z, 8, 0.05);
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

TEST_F(WallsTest, TheCarStopsAtABuildingMetHeadOn) {
    Load(World(Box("Building", {20, 2, 10}, {10, 4, 2})));  // its face at z = 9
    Drive();
    Key("Up", true);
    Step(30);
    EXPECT_NEAR(At("Car").z, 9 - 2, 0.02);  // the car's nose at the face
    EXPECT_NEAR(At("Car").x, 20, 1e-3);
    EXPECT_EQ(CarSpeed(), 0);
    // Backing away is free.
    Key("Up", false);
    Key("Down", true);
    Step(10);
    EXPECT_LT(At("Car").z, 6.5f);
}

TEST_F(WallsTest, TheCarGlancesOffAWallMetAtASlantSlowed) {
    // A wall along z, its face at x = 25; the car heads 20 degrees off it.
    Load(World(Box("Wall", {25.5f, 2, 30}, {1, 4, 80})));
    Obj("Car").transform().SetRotation(engine::Quat::Euler({0, 20, 0}));
    Drive();
    Key("Up", true);
    float before = 0, fastest = 0;
    bool met = false;
    for (int i = 0; i < 40; ++i) {
        before = CarSpeed();
        Step(1);
        fastest = std::max(fastest, CarSpeed());
        // Its right side: the corners sit within the face.
        const Vec3 c = At("Car");
        const Vec3 right = game::heading::Forward(110), ahead = game::heading::Forward(20);
        for (float along : {-2.0f, 2.0f}) EXPECT_LE((c + right * 1.0f + ahead * along).x, 25 + 0.02f) << i;
        if (!met && c.x + 1.0f * right.x + 2 * std::fabs(ahead.x) > 24.9f) {
            met = true;
            Step(1);
            // The blow took a share of its speed; it was not stopped.
            EXPECT_LT(CarSpeed(), before);
            EXPECT_GT(CarSpeed(), 0.3f * before);
        }
    }
    EXPECT_TRUE(met);
    EXPECT_GT(CarSpeed(), 1);           // still under way, scraping along
    EXPECT_GT(At("Car").z, 15);         // and far along the wall
}

TEST_F(WallsTest, TheCarIsHeldByAnotherCarAndSheByTheParkedCar) {
    Load(World(Box("Parked", {20, 0.75f, 12}, {2, 1.5f, 4})));  // its back at z = 10
    // The mother walks into the parked family car from its left side.
    Obj("Mother").transform().SetPosition({16, 0, 0});
    Key("D", true);
    Step(20);
    EXPECT_NEAR(At("Mother").x, 19 - 0.4f, 1e-2);
    Key("D", false);
    Drive();
    Key("Up", true);
    Step(30);
    EXPECT_NEAR(At("Car").z, 10 - 2, 0.02);
    EXPECT_EQ(CarSpeed(), 0);
}

}  // namespace
