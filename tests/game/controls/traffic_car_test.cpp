// Road traffic: a car drives its loop of waypoints in order at its own speed,
// faces the way it goes, comes round again, and stands still in a pause.
#include <gtest/gtest.h>

#include <vector>

#include "game/controls/traffic_car.h"
#include "tests/game/controls/controls_fixture.h"

namespace {

using engine::Vec3;
using game_test::ExpectNear;

// A square loop of 10 m sides, A (0,0) -> B (10,0) -> C (10,10) -> D (0,10); the car starts on A heading for B.
std::string Loop(const std::string& car) {
    return R"({"objects": [
      {"name": "Road", "children": [
        {"name": "A", "transform": {"position": [0, 0, 0]}},
        {"name": "B", "transform": {"position": [10, 0, 0]}},
        {"name": "C", "transform": {"position": [10, 0, 10]}},
        {"name": "D", "transform": {"position": [0, 0, 10]}}]},
      {"name": "Traffic", "tag": "Traffic", "components": [
        {"type": "BoxCollider", "size": [2, 1.5, 4], "isTrigger": true},
        {"type": "TrafficCar", "waypoints": ["Road/A", "Road/B", "Road/C", "Road/D"], )" + car + R"(}]}
    ]})";
}

class TrafficCarTest : public game_test::ControlsTest {
public:
    game::TrafficCar& Car() { return Get<game::TrafficCar>("Traffic"); }
};

TEST_F(TrafficCarTest, ItReachesItsWaypointsInOrderAndLoops) {
    Load(Loop(R"("speed": 10, "turnSpeed": 0, "targetIndex": 1)"));
    const Vec3 corners[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    const float headings[] = {90, 0, 270, 180};
    for (int lap = 0; lap < 2; ++lap)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("lap " + std::to_string(lap) + " corner " + std::to_string(k));
            Step(5);  // halfway along the side
            EXPECT_NEAR(Heading("Traffic"), headings[k], 1e-2);
            Step(5);  // 10 m at 10 m/s
            ExpectNear(At("Traffic"), corners[k]);
            EXPECT_EQ(Car().targetIndex, (k + 2) % 4);
            EXPECT_EQ(Car().laps, lap + (k == 3 ? 1 : 0));
        }
}

TEST_F(TrafficCarTest, AFramePastAWaypointGoesOnTowardsTheNext) {
    Load(Loop(R"("speed": 30, "turnSpeed": 0, "targetIndex": 1)"));
    Step(1);  // 3 m: not yet at B
    ExpectNear(At("Traffic"), {3, 0, 0});
    Step(3);  // 12 m in all: round the corner B and 2 m on towards C
    ExpectNear(At("Traffic"), {10, 0, 2});
    EXPECT_EQ(Car().targetIndex, 2);
}

TEST_F(TrafficCarTest, ItTurnsTowardsTheNextPointAtItsTurnSpeed) {
    Load(Loop(R"("speed": 1, "turnSpeed": 90, "targetIndex": 1)"));
    Step(5);  // from facing +z towards B (+x) at 90 degrees a second
    EXPECT_NEAR(Heading("Traffic"), 45, 1e-2);
    Step(10);
    EXPECT_NEAR(Heading("Traffic"), 90, 1e-2);
}

TEST_F(TrafficCarTest, ItStandsStillAtTimeScaleZero) {
    Load(Loop(R"("speed": 10, "turnSpeed": 0, "targetIndex": 1)"));
    Step(3);
    engine::Time::SetTimeScale(0);
    Step(30);
    ExpectNear(At("Traffic"), {3, 0, 0});
    engine::Time::SetTimeScale(1);
    Step(2);
    ExpectNear(At("Traffic"), {5, 0, 0});
}

TEST(TrafficCarData, ALoopWithoutWaypointsOrWithAStrayStartIsAFault) {
    const std::string noPoints = R"({"objects": [{"name": "T", "components": [{"type": "TrafficCar"}]}]})";
    EXPECT_NE(::testing::PrintToString(game_test::FaultsOf(noPoints)).find("TrafficCar.waypoints: none"),
              std::string::npos);
    const std::string stray = ::testing::PrintToString(game_test::FaultsOf(Loop(R"("targetIndex": 4, "speed": -1)")));
    EXPECT_NE(stray.find("TrafficCar.targetIndex: 4 is not a waypoint"), std::string::npos) << stray;
    EXPECT_NE(stray.find("TrafficCar.speed: must not be below 0"), std::string::npos) << stray;
}

}  // namespace
