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

// The loop's first side, A (0,0) -> B (10,0), with the player's car (solid, parked
// across the road at x = 9, its back at x = 8) and two traffic cars watching 3 m
// ahead: "Lead" on A, "Follower" 8 m behind it heading for A.
std::string Queue(const std::string& extra = "") {
    auto car = [](const char* name, float x, int target) {
        return std::string(R"({"name": ")") + name + R"(", "tag": "Traffic", "transform": {"position": [)" +
               std::to_string(x) + R"(, 0, 0], "rotation": [0, 90, 0]}, "components": [
          {"type": "BoxCollider", "size": [2, 1.5, 4], "isTrigger": false},
          {"type": "TrafficCar", "waypoints": ["Road/A", "Road/B", "Road/C", "Road/D"], "speed": 5, "turnSpeed": 0,
           "lookAhead": 3, "waitFor": ["PlayerCar"], "targetIndex": )" + std::to_string(target) + "}]}";
    };
    return R"({"objects": [
      {"name": "Road", "children": [
        {"name": "A", "transform": {"position": [0, 0, 0]}},
        {"name": "B", "transform": {"position": [10, 0, 0]}},
        {"name": "C", "transform": {"position": [10, 0, 10]}},
        {"name": "D", "transform": {"position": [0, 0, 10]}}]},
      {"name": "PlayerCar", "tag": "Player", "transform": {"position": [9, 0, 0], "rotation": [0, 90, 0]},
       "components": [{"type": "BoxCollider", "size": [4, 1.5, 2], "isTrigger": false}]},
      )" + car("Lead", 0, 1) + "," + car("Follower", -8, 0) + extra + "]}";
}

TEST_F(TrafficCarTest, ItWaitsBehindThePlayersCarAndTheCarBehindWaitsForIt) {
    Load(Queue());
    auto& lead = Get<game::TrafficCar>("Lead");
    auto& follower = Get<game::TrafficCar>("Follower");
    Step(30);
    // The lead's nose 3 m short of the player's car; the follower 3 m behind the lead.
    EXPECT_NEAR(At("Lead").x, 8 - 3 - 2, 0.55);
    EXPECT_LE(At("Lead").x, 8 - 3 - 2 + 1e-3);
    EXPECT_TRUE(lead.waiting);
    EXPECT_NEAR(At("Follower").x, At("Lead").x - 2 - 3 - 2, 0.55);
    EXPECT_LE(At("Follower").x, At("Lead").x - 7 + 1e-3);
    EXPECT_TRUE(follower.waiting);
    // The player drives off: both go on round their loop.
    Obj("PlayerCar").transform().SetPosition({-30, 0, -30});
    Step(16);
    EXPECT_FALSE(lead.waiting);
    EXPECT_FALSE(follower.waiting);
    EXPECT_GT(At("Lead").z, 0.5f);  // past B and on towards C
}

TEST_F(TrafficCarTest, TwoCarsWaitingForEachOtherDoNotStandForEver) {
    // A third car heading the other way along the same side, nose to nose with the lead.
    Load(Queue(R"(, {"name": "Oncoming", "transform": {"position": [6, 0, 0], "rotation": [0, 270, 0]}, "components": [
          {"type": "BoxCollider", "size": [2, 1.5, 4], "isTrigger": false},
          {"type": "TrafficCar", "waypoints": ["Road/A"], "speed": 5, "turnSpeed": 0, "lookAhead": 3}]})"));
    Obj("PlayerCar").SetActive(false);
    const float lead = At("Lead").x, oncoming = At("Oncoming").x;
    Step(10);
    EXPECT_TRUE(At("Lead").x > lead + 1 || At("Oncoming").x < oncoming - 1);
}

TEST(TrafficCarData, ALoopWithoutWaypointsOrWithAStrayStartIsAFault) {
    const std::string noPoints = R"({"objects": [{"name": "T", "components": [{"type": "TrafficCar"}]}]})";
    EXPECT_NE(::testing::PrintToString(game_test::FaultsOf(noPoints)).find("TrafficCar.waypoints: none"),
              std::string::npos);
    const std::string stray = ::testing::PrintToString(game_test::FaultsOf(Loop(R"("targetIndex": 4, "speed": -1)")));
    EXPECT_NE(stray.find("TrafficCar.targetIndex: 4 is not a waypoint"), std::string::npos) << stray;
    EXPECT_NE(stray.find("TrafficCar.speed: must not be below 0"), std::string::npos) << stray;
    const std::string look =
        ::testing::PrintToString(game_test::FaultsOf(Loop(R"("lookAhead": -1, "waitFor": ["Nowhere"])")));
    EXPECT_NE(look.find("TrafficCar.lookAhead: must not be below 0"), std::string::npos) << look;
}

}  // namespace
