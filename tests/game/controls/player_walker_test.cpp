// Walking: each movement key, or the on-screen button of the same control, moves
// the mother by speed x time along its direction of the ground and turns her to
// face it; nothing moves at time scale 0 or while the car is driven.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/animator.h"
#include "tests/game/controls/controls_fixture.h"

namespace {

using engine::Vec3;
using game_test::ExpectNear;

// Steps simulated frames of 0.1 s and compares the mother's position, heading and animator values
// with figures worked out by hand. SetUp gives each fixture test a fresh world with her at the
// origin and the car parked at x = 20. Input set by Key or OnPointerDown stays held over the
// following steps until it is let go, so the loops release it before they reset her. The last two
// tests use no fixture, as they need worlds with other speeds.
class PlayerWalkerTest : public game_test::ControlsTest {
public:
    void SetUp() override { Load(game_test::ControlsWorld()); }
    // Puts her back at the origin facing +z so that the next case measures from zero. Held keys
    // are not touched: the caller has to release them first, or she walks off again at the next
    // step.
    void Reset() {
        Obj("Mother").transform().SetPosition({0, 0, 0});
        Obj("Mother").transform().SetRotation({});
    }
};

struct KeyCase {
    const char* key;
    Vec3 dir;
    // Degrees from +z towards +x, in 0 to 360: 90 faces +x and 270 faces -x, not -90.
    float heading;
};
const KeyCase kKeyCases[] = {
    {"W", {0, 0, 1}, 0},  {"Up", {0, 0, 1}, 0},     {"S", {0, 0, -1}, 180}, {"Down", {0, 0, -1}, 180},
    {"A", {-1, 0, 0}, 270}, {"Left", {-1, 0, 0}, 270}, {"D", {1, 0, 0}, 90},  {"Right", {1, 0, 0}, 90},
};

TEST_F(PlayerWalkerTest, EachKeyMovesHerBySpeedTimesTimeAndTurnsHerThatWay) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.key);
        Reset();
        Key(c.key, true);
        Step(10);  // 1 s at 4 m/s
        ExpectNear(At("Mother"), c.dir * 4);
        EXPECT_NEAR(Heading("Mother"), c.heading, 1e-2);
        Key(c.key, false);
        Step(5);
        ExpectNear(At("Mother"), c.dir * 4);  // she stops when the key comes up
    }
    ExpectNear(At("Car"), {20, 0, 0});  // the parked car never moved
}

TEST_F(PlayerWalkerTest, HeldTouchButtonsDoWhatTheKeysDo) {
    const char* controls[] = {"Forward", "Back", "Left", "Right"};
    const char* keys[] = {"W", "S", "A", "D"};
    // Control and key are paired by index, so both arrays must stay in the same order.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(controls[i]);
        Reset();
        Key(keys[i], true);
        Step(7);
        // Position and heading are kept as copies, since the Reset below moves her before the
        // button's run is compared.
        const Vec3 byKey = At("Mother");
        const float headingByKey = Heading("Mother");
        Key(keys[i], false);

        Reset();
        ButtonFor(controls[i]).OnPointerDown();
        Step(7);
        ExpectNear(At("Mother"), byKey);
        EXPECT_NEAR(Heading("Mother"), headingByKey, 1e-3);
        ButtonFor(controls[i]).OnPointerUp();
        Step(3);
        ExpectNear(At("Mother"), byKey);
    }
}

TEST_F(PlayerWalkerTest, ADiagonalGoesAtTheSameSpeed) {
    Key("W", true);
    ButtonFor("Right").OnPointerDown();
    Step(10);
    // W and Right together point along (1, 0, 1), which is 1.41 long. Scaled back to length 1 that
    // gives about 2.83 m on each axis in a second; unscaled she would cover 4 m on each and go too
    // fast.
    const float side = 4 / std::sqrt(2.0f);
    ExpectNear(At("Mother"), {side, 0, side});
    EXPECT_NEAR(Heading("Mother"), 45, 1e-2);
}

TEST_F(PlayerWalkerTest, OppositeControlsCancelOut) {
    Key("W", true);
    ButtonFor("Back").OnPointerDown();
    Step(10);
    ExpectNear(At("Mother"), {0, 0, 0});
    // The flag follows the summed direction, which is zero here, not the fact that two controls
    // are held.
    EXPECT_FALSE(Get<game::PlayerWalker>("Mother").walking);
}

TEST_F(PlayerWalkerTest, SheStandsStillAtTimeScaleZeroAndWalksOnWhenResumed) {
    Key("D", true);
    Step(5);
    ExpectNear(At("Mother"), {2, 0, 0});
    engine::Time::SetTimeScale(0);
    Step(20);
    ExpectNear(At("Mother"), {2, 0, 0});
    // D has been down all through the pause, so she goes on without a new press: 5 steps make 2 m
    // before it, 20 add nothing, and 5 more bring her to 4 m.
    engine::Time::SetTimeScale(1);
    Step(5);
    ExpectNear(At("Mother"), {4, 0, 0});
}

TEST_F(PlayerWalkerTest, SheDoesNotWalkWhileTheCarIsDriven) {
    Get<game::CarDriver>("Car").SetDriving(true);
    Key("W", true);
    Step(10);
    ExpectNear(At("Mother"), {0, 0, 0});
    EXPECT_GT(At("Car").z, 0);  // the same key drives the car instead
    // W is still held, so she sets off as soon as driving ends. Exactly 4 m after 10 steps shows
    // that nothing was saved up from the time in the car.
    Get<game::CarDriver>("Car").SetDriving(false);
    Step(10);
    ExpectNear(At("Mother"), {0, 0, 4});
}

TEST_F(PlayerWalkerTest, TheWalkBoolAndSpeedFollowHerSteps) {
    auto& animator = Get<engine::Animator>("Mother");
    const float speed = Get<game::PlayerWalker>("Mother").speed;
    EXPECT_FALSE(animator.GetBool("Walk"));
    EXPECT_EQ(animator.GetFloat("Speed"), 0);
    Key("A", true);
    Step(1);
    EXPECT_TRUE(animator.GetBool("Walk"));
    EXPECT_NEAR(animator.GetFloat("Speed"), speed, 1e-3f);
    EXPECT_TRUE(animator.triggers.empty());  // walking fires no trigger of the level scripts
    // Held at the edge of her area she stands, though the key is down.
    Get<game::PlayerWalker>("Mother").areaLimit = 1;
    // Unhindered, ten steps would take her 4 m, so she is at the limit of 1 well before the last
    // one. "Speed" has to tell the ground she really covers, not the key.
    Step(10);
    EXPECT_NEAR(animator.GetFloat("Speed"), 0, 1e-3f);
    Get<game::PlayerWalker>("Mother").areaLimit = 0;
    Key("A", false);
    Step(1);
    EXPECT_FALSE(animator.GetBool("Walk"));
    EXPECT_EQ(animator.GetFloat("Speed"), 0);
    // She must be walking again before she is switched off, or the last check would pass on a bool
    // that was false already.
    Key("A", true);
    Step(1);
    Obj("Mother").SetActive(false);  // put in the car mid-step
    // No step comes in between, so switching her off must itself clear the bool.
    EXPECT_FALSE(animator.GetBool("Walk"));
}

// A step turns her 9 degrees: 5 steps make 45, and 20 would make 180 but end at D's 90. A goes
// down from 360 to 315 instead of up through 180. S lies equally far both ways, and the case fixes
// the turn through +x, at 90 after 10 steps.
TEST(PlayerWalkerTurn, SheTurnsAtMostTurnSpeedAFrameTheShortWayRound) {
    struct Case {
        const char* key;
        int steps;
        float heading;
    };
    // 90 degrees a second from facing +z.
    const Case cases[] = {{"D", 5, 45}, {"D", 20, 90}, {"A", 5, 315}, {"S", 10, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.steps));
        // A test class is abstract until TestBody is defined, hence the empty one. Being local to
        // the loop body, each world is gone before the next case starts.
        struct World : game_test::ControlsTest {
            void TestBody() override {}
        } t;
        t.Load(game_test::ControlsWorld(R"("speed": 4, "turnSpeed": 90)"));
        t.Key(c.key, true);
        t.Step(c.steps);
        EXPECT_NEAR(t.Heading("Mother"), c.heading, 1e-2);
    }
}

// The limits differ: a speed of 0 is refused, while a turnSpeed of 0 would pass. Both faults must
// come out of one load, so the first may not hide the second.
TEST(PlayerWalkerData, BadSpeedsAreFaults) {
    const auto faults = game_test::FaultsOf(game_test::ControlsWorld(R"("speed": 0, "turnSpeed": -1)"));
    const std::string all = ::testing::PrintToString(faults);
    EXPECT_NE(all.find("PlayerWalker.speed: must be above 0"), std::string::npos) << all;
    EXPECT_NE(all.find("PlayerWalker.turnSpeed: must not be below 0"), std::string::npos) << all;
}

}  // namespace
