// The pieces a level's steps are built from: a prop that is picked up into the
// mother's hands (onto her bone when it has one) and put down on a place, and a
// pose that holds an animator state for its seconds of game time, keeps the
// mother where she stands meanwhile, runs its end list once and is not restarted
// while under way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/bone_attachment.h"
#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "game/task_pose.h"
#include "game/task_prop.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::Vec3;
using game::TaskPose;
using game::TaskProp;

//   Mother [Animator Idle/Feed, PlayerWalker] at (1, 0, 2), Shelf at (4, 1, 0), Toy on the floor
//   (carried 1 m up and 0.4 m ahead of her)
//   Step [TaskPose: Feed for 2 s facing the shelf, marks Started and Ended]
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Mother", "transform": {"position": [1, 0, 2]}, "components": [
      {"type": "Animator", "states": [{"name": "Idle", "clip": "idle"}, {"name": "Feed", "clip": "feed"}]},
      {"type": "PlayerWalker", "speed": 4}]},
    {"name": "Shelf", "transform": {"position": [4, 1, 0], "rotation": [0, 90, 0]}},
    {"name": "Toy", "transform": {"position": [-3, 0, 0]},
     "components": [{"type": "TaskProp", "carrier": "Mother", "carryOffset": [0, 1, 0.4]}]},
    {"name": "Step", "components": [
      {"type": "TaskPose", "actor": "Mother", "face": "Shelf", "state": "Feed", "seconds": 2,
       "onStart": [{"target": "Marks/Started", "call": "GameObject.SetActive", "arg": true}],
       "onEnd": [{"target": "Marks/Ended", "call": "GameObject.SetActive", "arg": true},
                 {"target": "Toy", "call": "TaskProp.PutDown", "arg": "Shelf"}]}]},
    {"name": "Marks", "children": [{"name": "Started", "active": false}, {"name": "Ended", "active": false}]}
  ]
})";

class TaskStepsTest : public game_test::SmallSceneTest {
public:
    TaskStepsTest() { Load(kScene); }
    void ExpectNear(Vec3 a, Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
};

TEST_F(TaskStepsTest, APropRidesWithItsCarrierAndRestsWhereItIsPutDown) {
    engine::GameObject& toy = Obj("Toy");
    TaskProp& prop = *toy.GetComponent<TaskProp>();
    prop.PickUp();
    EXPECT_TRUE(prop.carried);
    EXPECT_EQ(toy.parent(), &Obj("Mother"));
    ExpectNear(toy.transform().position(), {1, 1, 2.4f});
    Obj("Mother").transform().SetPosition({5, 0, 5});  // she walks off with it
    Frames(1);
    ExpectNear(toy.transform().position(), {5, 1, 5.4f});
    prop.PutDown(&Obj("Shelf"));
    EXPECT_FALSE(prop.carried);
    EXPECT_EQ(toy.parent(), &Obj("Shelf"));
    ExpectNear(toy.transform().position(), {4, 1, 0});
    Obj("Mother").transform().SetPosition({0, 0, 0});
    Frames(1);
    ExpectNear(toy.transform().position(), {4, 1, 0});  // left behind on the shelf
}

TEST_F(TaskStepsTest, PuttingDownOnNoPlaceLeavesThePropInHerHands) {
    engine::GameObject& toy = Obj("Toy");
    TaskProp& prop = *toy.GetComponent<TaskProp>();
    prop.PickUp();
    prop.PutDown(nullptr);
    EXPECT_TRUE(prop.carried);
    EXPECT_EQ(toy.parent(), &Obj("Mother"));
}

TEST_F(TaskStepsTest, APoseHoldsItsStateForItsSecondsThenEndsOnce) {
    engine::GameObject& toy = Obj("Toy");
    TaskPose& pose = *Obj("Step").GetComponent<TaskPose>();
    engine::Animator& her = *Obj("Mother").GetComponent<engine::Animator>();
    pose.Begin();
    EXPECT_TRUE(pose.posing);
    EXPECT_TRUE(Shown("Marks/Started"));
    Frames(1);
    EXPECT_EQ(her.CurrentState()->name, "Feed");
    Seconds(1);
    pose.Begin();  // under way: not restarted, the end does not move later
    Seconds(0.9);
    EXPECT_FALSE(Shown("Marks/Ended"));
    Seconds(0.2);
    EXPECT_FALSE(pose.posing);
    EXPECT_TRUE(Shown("Marks/Ended"));
    EXPECT_EQ(toy.parent(), &Obj("Shelf"));  // the end list moved the prop
    Frames(1);
    EXPECT_EQ(her.CurrentState()->name, "Idle");
    EXPECT_EQ(pose.onEnd.invoked, 1);
}

TEST_F(TaskStepsTest, APoseTurnsHerToWhatSheTendsAsItBegins) {
    engine::Transform& her = Obj("Mother").transform();
    her.SetRotation(engine::Quat::Euler({0, 200, 0}));
    Obj("Step").GetComponent<TaskPose>()->Begin();
    // From (1, 0, 2) the shelf at (4, 1, 0) lies 3 m along +x and 2 m along -z.
    const Vec3 ahead = her.rotation().Rotate({0, 0, 1});
    EXPECT_NEAR(ahead.x, 3 / std::sqrt(13.0f), 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);  // turned about the vertical only
    EXPECT_NEAR(ahead.z, -2 / std::sqrt(13.0f), 1e-4);
}

TEST_F(TaskStepsTest, SheCannotWalkOffWhileAPoseRunsAndWalksOnOnceItEnds) {
    engine::GameObject& mother = Obj("Mother");
    TaskPose& pose = *Obj("Step").GetComponent<TaskPose>();
    pose.Begin();
    eng.SetKeyHeld("D", true);
    Seconds(1.5);
    ExpectNear(mother.transform().position(), {1, 0, 2});
    EXPECT_EQ(mother.GetComponent<engine::Animator>()->CurrentState()->name, "Feed");
    Seconds(1);  // the pose is over
    EXPECT_GT(mother.transform().position().x, 2);
    // Left in the middle of a pose (the level closes), she walks again.
    eng.SetKeyHeld("D", false);
    pose.Begin();
    Obj("Step").SetActive(false);
    const float x = mother.transform().position().x;
    eng.SetKeyHeld("D", true);
    Seconds(0.5);
    EXPECT_GT(mother.transform().position().x, x + 1);
    eng.SetKeyHeld("D", false);
}

TEST_F(TaskStepsTest, APoseWaitsOnGameTimeAndStopsWithItsObject) {
    TaskPose& pose = *Obj("Step").GetComponent<TaskPose>();
    pose.Begin();
    engine::Time::SetTimeScale(0);
    Seconds(3);
    EXPECT_TRUE(pose.posing);
    EXPECT_FALSE(Shown("Marks/Ended"));
    engine::Time::SetTimeScale(1);
    Obj("Step").SetActive(false);  // the level is left: the step never ends
    Seconds(3);
    EXPECT_FALSE(pose.posing);
    EXPECT_FALSE(Shown("Marks/Ended"));
}

// She steps up to the cot at (4, 0, 0) from (2, 0, 0) until 1 m from it, or
// against a wall standing across her way at x = `wall` (none when 0).
std::string StepInScene(float wall) {
    std::string doc = R"({"objects": [
      {"name": "Mother", "transform": {"position": [2, 0, 0]}, "components": [
        {"type": "Animator", "states": [{"name": "Idle", "clip": "idle"}, {"name": "PutDown", "clip": "put-down"}]},
        {"type": "CharacterController", "radius": 0.3, "height": 1.8},
        {"type": "PlayerWalker", "speed": 4}]},
      {"name": "Cot", "transform": {"position": [4, 0, 0]}},
      {"name": "Step", "components": [
        {"type": "TaskPose", "actor": "Mother", "face": "Cot", "state": "PutDown", "seconds": 1, "stepIn": 1,
         "onEnd": [{"target": "Ended", "call": "GameObject.SetActive", "arg": true}]}]},
      {"name": "Ended", "active": false})";
    if (wall > 0)
        doc += R"(, {"name": "Wall", "transform": {"position": [)" + std::to_string(wall) +
               R"(, 1, 0]}, "components": [{"type": "BoxCollider", "size": [0.2, 2, 4], "isTrigger": false}]})";
    return doc + "]}";
}

class StepInTest : public game_test::SmallSceneTest {};

TEST_F(StepInTest, SheStepsUpToWhatSheTendsOrStopsAgainstAWallAndTheStepKeepsItsLength) {
    struct Case {
        float wall;
        float endX;  // where she stands once stepped in
    };
    for (const Case c : {Case{0, 3}, Case{2.8f, 2.4f}}) {
        SCOPED_TRACE(c.wall);
        Load(StepInScene(c.wall));
        Frames(1);
        Obj("Step").GetComponent<TaskPose>()->Begin();
        Seconds(0.6);
        EXPECT_NEAR(Obj("Mother").transform().position().x, c.endX, 0.02f);
        EXPECT_NEAR(Obj("Mother").transform().position().z, 0, 1e-4f);
        EXPECT_FALSE(Shown("Ended"));
        Seconds(0.45);
        EXPECT_TRUE(Shown("Ended"));  // a second from its start, stepping in or not
        EXPECT_NEAR(Obj("Mother").transform().position().x, c.endX, 0.02f);
    }
}

TEST(TaskStepsData, StepsWithoutTheirPiecesAreFaults) {
    const auto faults = game_test::FaultsOf(R"({"objects": [
      {"name": "Toy", "components": [{"type": "TaskProp", "bone": "hand.R"}]},
      {"name": "Step", "components": [{"type": "TaskPose", "state": "Feed", "seconds": -1}]},
      {"name": "Turn", "components": [{"type": "TaskPose", "face": "Toy"}]},
      {"name": "Near", "components": [{"type": "TaskPose", "stepIn": 1}]}]})");
    const std::vector<std::string> expected = {
        "small.json: Toy: TaskProp.carrier: not set; PickUp has no one to hand the prop to",
        "small.json: Toy: TaskProp.bone: \"hand.R\" is named, but the object has no BoneAttachment to follow it",
        "small.json: Step: TaskPose.seconds: negative; a step lasts zero seconds or more",
        "small.json: Step: TaskPose.actor: not set; state \"Feed\" has no one to pose",
        "small.json: Turn: TaskPose.face: set, but there is no actor to turn to it",
        "small.json: Near: TaskPose.stepIn: set, but there is nothing to face and step up to"};
    EXPECT_EQ(faults, expected);
}

}  // namespace
