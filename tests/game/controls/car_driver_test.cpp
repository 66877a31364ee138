// Driving: the car is driven while the mother is away from it (or it is set
// driving); forward accelerates up to the limit, back brakes then reverses, no
// pedal rolls it to a stop, and the steering turns it only while it rolls.
#include <gtest/gtest.h>

#include "tests/game/controls/controls_fixture.h"

namespace {

using game_test::ExpectNear;

class CarDriverTest : public game_test::ControlsTest {
public:
    // acceleration 5, brake 16, drag 3, max 10 forwards and 5 backwards, steer 90/s from 4 m/s.
    void SetUp() override {
        Load(game_test::ControlsWorld(R"("speed": 4, "turnSpeed": 0)",
                                      R"("maxSpeed": 10, "acceleration": 5, "brakeDeceleration": 16, "drag": 3,
                                         "maxReverseSpeed": 5, "steerSpeed": 90, "steerFullSpeed": 4)"));
    }
    game::CarDriver& Car() { return Get<game::CarDriver>("Car"); }
    void GetIn() { Obj("Mother").SetActive(false); }
};

TEST_F(CarDriverTest, ItIsDrivenOnlyWhileTheMotherIsAwayOrItIsSetDriving) {
    EXPECT_FALSE(Car().Driving());
    Key("W", true);
    Step(10);
    ExpectNear(At("Car"), {20, 0, 0});
    GetIn();
    EXPECT_TRUE(Car().Driving());
    Obj("Mother").SetActive(true);
    Car().SetDriving(true);
    EXPECT_TRUE(Car().Driving());
    Obj("Car").SetActive(false);
    EXPECT_FALSE(Car().Driving());  // a hidden car is not driven
}

TEST_F(CarDriverTest, ForwardAcceleratesUpToTheLimit) {
    GetIn();
    Key("Up", true);
    Step(10);  // 1 s at 5 m/s²: the speed after each 0.1 s step, 0.5 .. 5, times 0.1 s
    EXPECT_NEAR(Car().speed, 5, 1e-4);
    ExpectNear(At("Car"), {20, 0, 2.75f});
    Step(20);
    EXPECT_NEAR(Car().speed, 10, 1e-4);  // held at maxSpeed
    const float z = At("Car").z;
    Step(10);
    EXPECT_NEAR(At("Car").z - z, 10, 1e-3);
}

TEST_F(CarDriverTest, BackBrakesThenReversesUpToItsOwnLimit) {
    GetIn();
    Key("W", true);
    Step(20);
    ASSERT_NEAR(Car().speed, 10, 1e-4);
    Key("W", false);
    Key("S", true);
    Step(5);  // 16 m/s² for 0.5 s
    EXPECT_NEAR(Car().speed, 2, 1e-4);
    Step(2);
    EXPECT_NEAR(Car().speed, 0, 1e-4);  // stops before it reverses
    Step(2);
    EXPECT_NEAR(Car().speed, -1, 1e-4);
    Step(20);
    EXPECT_NEAR(Car().speed, -5, 1e-4);
    Key("S", false);
    Key("W", true);  // forward brakes a car that rolls backwards
    Step(2);
    EXPECT_NEAR(Car().speed, -1.8f, 1e-4);
}

TEST_F(CarDriverTest, WithNoPedalItRollsToAStop) {
    GetIn();
    Key("W", true);
    Step(6);
    ASSERT_NEAR(Car().speed, 3, 1e-4);
    Key("W", false);
    Step(5);
    EXPECT_NEAR(Car().speed, 1.5f, 1e-4);
    Step(10);
    EXPECT_EQ(Car().speed, 0);
}

TEST_F(CarDriverTest, SteeringTurnsItOnlyWhileItRolls) {
    GetIn();
    Key("D", true);
    Step(10);
    EXPECT_NEAR(Heading("Car"), 0, 1e-3);  // standing: no turn
    Key("W", true);
    Step(8);  // at 4 m/s by now
    Key("W", false);
    Car().drag = 0;  // hold the speed for the measure
    const float before = Heading("Car");
    Step(5);
    EXPECT_NEAR(Heading("Car") - before, 45, 1e-2);  // 90 degrees a second in full
    const engine::Vec3 p = At("Car");
    EXPECT_GT(p.x, 20);  // turned right: heading +x
    Key("D", false);
}

TEST_F(CarDriverTest, SteeringReversesWithTheCar) {
    GetIn();
    Car().drag = 0;
    Key("S", true);
    Step(8);  // -4 m/s
    Key("S", false);
    Key("Right", true);
    Step(5);
    EXPECT_NEAR(Heading("Car"), 315, 1e-2);  // backing up to the right turns the nose left
}

TEST_F(CarDriverTest, PedalButtonsDriveLikeTheKeys) {
    GetIn();
    ButtonFor("Forward").OnPointerDown();
    Step(10);
    EXPECT_NEAR(Car().speed, 5, 1e-4);
    ButtonFor("Forward").OnPointerUp();
    ButtonFor("Back").OnPointerDown();
    Step(2);
    EXPECT_NEAR(Car().speed, 1.8f, 1e-4);
}

TEST_F(CarDriverTest, NothingMovesAtTimeScaleZero) {
    GetIn();
    Key("W", true);
    Step(5);
    const engine::Vec3 p = At("Car");
    const float v = Car().speed;
    engine::Time::SetTimeScale(0);
    Step(10);
    ExpectNear(At("Car"), p);
    EXPECT_EQ(Car().speed, v);
    engine::Time::SetTimeScale(1);
    Step(1);
    EXPECT_GT(At("Car").z, p.z);
}

TEST_F(CarDriverTest, GettingOutParksTheCar) {
    GetIn();
    Key("W", true);
    Step(10);
    Obj("Mother").SetActive(true);
    Step(1);
    EXPECT_EQ(Car().speed, 0);
    const engine::Vec3 p = At("Car");
    Step(5);
    ExpectNear(At("Car"), p);
}

TEST(CarDriverData, ACarWithNoWayToBeDrivenAndBadLimitsAreFaults) {
    const std::string doc = R"({"objects": [{"name": "Car", "components": [
        {"type": "CarDriver", "maxSpeed": 0, "maxReverseSpeed": -1}]}]})";
    const std::string all = ::testing::PrintToString(game_test::FaultsOf(doc));
    EXPECT_NE(all.find("CarDriver.maxSpeed: must be above 0"), std::string::npos) << all;
    EXPECT_NE(all.find("CarDriver.maxReverseSpeed: must not be below 0"), std::string::npos) << all;
    EXPECT_NE(all.find("CarDriver.driver: not set"), std::string::npos) << all;
}

}  // namespace
