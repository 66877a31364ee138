// The real "GamePlay" scene played with the movement keys (and the on-screen
// buttons) only: no object is moved by hand. Each kind of level is walked or
// driven into its zones and over its coins, and the game's own reactions are
// read: the zone closes and offers "Done", a coin is counted, the track
// completes, the street's road fails the level, the level completes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/animator.h"
#include "engine/ui/camera.h"
#include "engine/ui/text_animator.h"
#include "game/controls/car_driver.h"
#include "game/controls/car_wheels.h"
#include "game/controls/follow_camera.h"
#include "game/controls/heading.h"
#include "game/controls/player_walker.h"
#include "game/controls/touch_button.h"
#include "game/controls/traffic_car.h"
#include "game/level_manager.h"
#include "game/task_prop.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/game/play_by_keys.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::GameManager;

const char* kMoveKeys[] = {"W", "A", "S", "D", "Up", "Down", "Left", "Right"};

class LevelPlayByKeysTest : public game_test::GamePlayTest {
public:
    void ReleaseKeys() {
        for (const char* k : kMoveKeys) eng.SetKeyHeld(k, false);
    }
    void Hold(const char* key, bool on) { eng.SetKeyHeld(key, on); }

    // Starts `level` past its instruction panel: its first task has run.
    GameManager& Start(int level) {
        GameManager& gm = Play(level);
        EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(2);
        return gm;
    }

    bool Driving() { return Obj("PlayerCar").GetComponent<game::CarDriver>()->Driving(); }
    GameObject& Mover() { return Driving() ? Obj("PlayerCar") : Obj("Player"); }

    // Holds the keys a player would to bring the mother (or the car she drives)
    // onto `target`, walking round what is solid, until the target is gone (a zone
    // closes, a coin is collected) or `maxFrames` pass. Returns whether it went.
    bool KeysTo(GameObject& target, int maxFrames = 60 * 30) {
        return game_test::ReachByKeys(eng, target, maxFrames, game_test::kDt);
    }

    // Plays `level` to its end with keys and the task buttons.
    bool PlayThroughByKeys(int level) {
        return PlayThrough(level, [this](GameObject& target) { return KeysTo(target); });
    }
};

TEST_F(LevelPlayByKeysTest, EveryLevelCanBePlayedToItsEndWithTheKeys) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::prefs().SetInt("Coins", 0);
        ASSERT_TRUE(PlayThroughByKeys(level));
        GameManager& gm = *GameManager::instance.Live();
        const bool final = level == 9;
        EXPECT_EQ(gm.isComplete, !final);
        EXPECT_FALSE(gm.isFailed);
        EXPECT_EQ(Shown("Canvas/LevelCompletedFinal"), final);
        EXPECT_EQ(Coins(), gm.levelCoins[level]);
        EXPECT_EQ(gm.levelManager->taskIndex, static_cast<int>(gm.levelManager->tasks.size()));
        if (!final) {
            EXPECT_TRUE(Unlocked(level + 1));
        }
    }
}

TEST_F(LevelPlayByKeysTest, AWalkLevelIsWalkedIntoItsZoneAndCompletes) {
    GameManager& gm = Start(0);
    GameObject& zone = Obj("Levels/Level0/Zone0");
    ASSERT_TRUE(zone.activeInHierarchy());
    const Vec3 start = Obj("Player").transform().position();
    Hold("W", true);
    Frames(30);  // half a second at walking speed: on her way, not there yet
    EXPECT_NEAR(Obj("Player").transform().position().z - start.z, 2.5f, 0.01f);
    EXPECT_TRUE(zone.activeInHierarchy());
    EXPECT_TRUE(Obj("Player").GetComponent<engine::Animator>()->GetBool("Walk"));
    ASSERT_TRUE(KeysTo(zone));
    // The zone's own reaction: it closed and offered the task's "Done".
    EXPECT_TRUE(Shown("Canvas/TaskCompleteButton"));
    EXPECT_FALSE(gm.isComplete);
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Seconds(1.1);  // she lays the baby in the cot first
    EXPECT_FALSE(gm.isComplete);
    Seconds(1);
    EXPECT_TRUE(gm.isComplete);
    EXPECT_TRUE(Shown("Canvas/LevelCompleted"));
    EXPECT_FALSE(Shown("Canvas/Controls"));  // the controller hid the controls, and they stay hidden
    Frames(30);
    EXPECT_FALSE(Shown("Canvas/Controls"));
}

TEST_F(LevelPlayByKeysTest, TheOnScreenArrowWalksHerLikeTheKey) {
    Start(9);  // the court lies straight ahead of her
    ASSERT_TRUE(Shown("Canvas/Controls/Walk"));
    EXPECT_FALSE(Shown("Canvas/Controls/Drive"));
    auto* forward = Obj("Canvas/Controls/Walk/Forward").GetComponent<game::TouchButton>();
    ASSERT_NE(forward, nullptr);
    forward->OnPointerDown();
    Seconds(2);
    forward->OnPointerUp();
    EXPECT_FALSE(Shown("Levels/Level9/Zone0"));
    EXPECT_TRUE(Shown("Canvas/TaskCompleteButton"));
    const Vec3 stop = Obj("Player").transform().position();
    Frames(20);
    EXPECT_EQ(Obj("Player").transform().position(), stop);  // let go: she stands
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Seconds(1.6);
    EXPECT_TRUE(Shown("Canvas/LevelCompletedFinal"));
}

// The toys level: each spot opens only once the step before it has been acted
// out, and what she picks up rides in her hand until she puts it in the box.
TEST_F(LevelPlayByKeysTest, AStepLevelOpensEachSpotAfterTheStepBeforeIsActedOut) {
    GameManager& gm = Start(5);
    GameObject& teddyObject = Obj("Dressing/Home/Props/Teddy");  // its path changes as it is carried
    game::TaskProp& teddy = *teddyObject.GetComponent<game::TaskProp>();
    ASSERT_TRUE(KeysTo(Obj("Levels/Level5/Zone0")));
    EXPECT_FALSE(Shown("Levels/Level5/Zone1"));
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Frames(2);
    EXPECT_TRUE(teddy.carried);
    EXPECT_EQ(teddyObject.parent(), &Obj("Player"));
    EXPECT_FALSE(Shown("Levels/Level5/Zone1"));  // she is still picking it up
    Seconds(1);
    ASSERT_TRUE(Shown("Levels/Level5/Zone1"));
    EXPECT_EQ(Obj("Canvas/HUD/StepText").GetComponent<engine::TextAnimator>()->text, "Put the teddy in the toy box");
    const Vec3 inHand = teddyObject.transform().position();
    ASSERT_TRUE(KeysTo(Obj("Levels/Level5/Zone1")));
    EXPECT_GT(engine::Length(teddyObject.transform().position() - inHand), 1);  // carried along
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Frames(2);
    EXPECT_FALSE(teddy.carried);
    EXPECT_EQ(teddyObject.parent(), &Obj("Dressing/Home/Nursery/InTheBox"));
    EXPECT_FALSE(gm.isComplete);
}

TEST_F(LevelPlayByKeysTest, ADriveLevelDrivesOverItsCoinsAndCompletesTheTrack) {
    GameManager& gm = Start(4);
    ASSERT_TRUE(Driving());  // the task hid her and placed the car
    EXPECT_TRUE(Shown("Canvas/Controls/Drive"));
    EXPECT_FALSE(Shown("Canvas/Controls/Walk"));
    game::FollowCamera& follow = *Obj("Main Camera").GetComponent<game::FollowCamera>();
    EXPECT_EQ(follow.Target(), &Obj("PlayerCar"));
    const Vec3 carStart = Obj("PlayerCar").transform().position();
    Hold("W", true);
    int counted = 0;
    for (int f = 0; f < 60 * 8 && !Shown("Canvas/InstructionsPanel"); ++f) {
        Frames(1);
        if (gm.Parkcoins != counted) {
            EXPECT_EQ(gm.Parkcoins, counted + 1);  // one at a time, in the order of the track
            EXPECT_FALSE(Shown("Levels/Level4/Track/Coin" + std::to_string(counted)));
            counted = gm.Parkcoins;
        }
    }
    ReleaseKeys();
    EXPECT_EQ(gm.Parkcoins, 5);
    EXPECT_TRUE(Shown("Canvas/InstructionsPanel"));  // the sixth coin completed the track
    EXPECT_EQ(TextOf("Canvas/HUD/CoinsCounter"), "5 / 5");
    const Vec3 car = Obj("PlayerCar").transform().position();
    EXPECT_GT(car.z - carStart.z, 30);
    EXPECT_NEAR(car.x, carStart.x, 1e-3);  // straight up the road
    const Vec3 cam = Obj("Main Camera").transform().position();
    EXPECT_LT(std::fabs(cam.z - (car.z - 13)), 6);  // the camera rode along behind
    EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(2);
    EXPECT_TRUE(Shown("Player"));  // out of the car again
    EXPECT_FALSE(Driving());
    EXPECT_TRUE(Shown("Canvas/Controls/Walk"));
    Seconds(1.1);
    EXPECT_TRUE(gm.isComplete);
}

TEST_F(LevelPlayByKeysTest, TheGuidedDriveKeepsTheGuideViewStillWhileTheCarMoves) {
    Start(1);
    ASSERT_TRUE(Shown("Canvas/Guides/Level1"));
    EXPECT_TRUE(Tap("Canvas/Guides/Level1/NextButton"));  // the guide's overhead view comes on
    Frames(1);
    engine::Camera* guide = Obj("GuideViews/Level1").GetComponent<engine::Camera>();
    ASSERT_TRUE(guide->enabled());
    const Vec3 guideAt = Obj("GuideViews/Level1").transform().position();
    const Vec3 camBefore = Obj("Main Camera").transform().position();
    Hold("Up", true);
    Seconds(1);
    ReleaseKeys();
    EXPECT_EQ(Obj("GuideViews/Level1").transform().position(), guideAt);
    EXPECT_NE(Obj("Main Camera").transform().position(), camBefore);  // the main view kept up behind it
    EXPECT_GT(Obj("PlayerCar").GetComponent<game::CarDriver>()->speed, 0);
}

TEST_F(LevelPlayByKeysTest, TheStreetLevelFailsWhenSheStepsOntoTheRoadButNotWhenTrafficDrivesThere) {
    GameManager& gm = Start(13);
    ASSERT_TRUE(Shown("Levels/Level13/Road"));
    // The street's cars run along the road all the while: their tag is not the player's.
    auto* car0 = Obj("Traffic/Car0").GetComponent<game::TrafficCar>();
    ASSERT_NE(car0, nullptr);
    Seconds(6);
    EXPECT_NE(Obj("Traffic/Car0").transform().position(), (Vec3{6.5f, 0, -28}));
    EXPECT_FALSE(gm.isFailed);
    Hold("A", true);  // west, out of the park onto the road at x 6..10
    Seconds(2.5);
    ReleaseKeys();
    EXPECT_TRUE(gm.isFailed);
    EXPECT_TRUE(Shown("Canvas/LevelFailedPanel"));
}

TEST_F(LevelPlayByKeysTest, TheCourtLevelEndsAsTheFinalLevel) {
    Start(9);
    ASSERT_TRUE(KeysTo(Obj("Levels/Level9/Zone0")));
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/LevelCompletedFinal"));  // the kids cheer her in first
    Seconds(1.6);
    EXPECT_TRUE(Shown("Canvas/LevelCompletedFinal"));
}

TEST_F(LevelPlayByKeysTest, NothingMovesWhileTheGameIsPaused) {
    Start(0);
    Hold("W", true);
    Frames(10);
    EXPECT_TRUE(Tap("Canvas/HUD/PauseButton"));
    Frames(1);
    ASSERT_EQ(Scale(), 0);
    const Vec3 her = Obj("Player").transform().position();
    const Vec3 cam = Obj("Main Camera").transform().position();
    const Vec3 traffic = Obj("Traffic/Car2").transform().position();
    Frames(60);
    EXPECT_EQ(Obj("Player").transform().position(), her);
    EXPECT_EQ(Obj("Main Camera").transform().position(), cam);
    EXPECT_EQ(Obj("Traffic/Car2").transform().position(), traffic);
    EXPECT_TRUE(Tap("Canvas/PausedPanel/ResumeButton"));
    Frames(10);
    EXPECT_GT(Obj("Player").transform().position().z, her.z);
}

// What the player sees her do: she idles carrying the baby, runs at the level's
// walking speed with the baby still in her arms, and stops; the car's wheels roll
// while it is driven and hold still when it stops.
TEST_F(LevelPlayByKeysTest, HerClipsFollowHerSpeedAndTheCarsWheelsRoll) {
    Start(0);
    engine::Animator& her = *Obj("Player").GetComponent<engine::Animator>();
    const auto state = [&her] { return her.CurrentState() ? her.CurrentState()->name : std::string("none"); };
    EXPECT_EQ(state(), "Idle");
    EXPECT_EQ(her.CurrentState()->clip, "carry-idle");
    Hold("W", true);
    Frames(30);
    EXPECT_NEAR(her.GetFloat("Speed"), Obj("Player").GetComponent<game::PlayerWalker>()->speed, 0.01f);
    EXPECT_EQ(state(), "Run");
    ReleaseKeys();
    Frames(30);
    EXPECT_EQ(her.GetFloat("Speed"), 0);
    EXPECT_EQ(state(), "Idle");

    Start(4);
    ASSERT_TRUE(Driving());
    const game::CarWheels& wheels = *Obj("PlayerCar").GetComponent<game::CarWheels>();
    const float before = wheels.turned;
    Hold("W", true);
    Frames(20);
    EXPECT_NE(wheels.turned, before);
    ReleaseKeys();
    Frames(240);  // the car rolls to a stop
    const float stopped = wheels.turned;
    Frames(10);
    EXPECT_EQ(wheels.turned, stopped);
}

}  // namespace
