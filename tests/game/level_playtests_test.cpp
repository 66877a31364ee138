// Every level of "GamePlay" played from its start with held keys only, as a new
// player would: she walks round walls and furniture through the doorways, the
// car is steered along its road over the coins, and the player pauses a second
// to read before each button. Each level's time on its countdown is printed and
// must stay within 60 % of the countdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/controls/car_driver.h"
#include "game/controls/heading.h"
#include "game/level_manager.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/game/walk_route.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::GameManager;

constexpr double kReadingPause = 1.0;  // seconds a player takes before each button
constexpr int kMaxFrames = 60 * 60;    // one target, one minute at the most

class LevelPlaytest : public game_test::GamePlayTest {
public:
    void Hold(const char* key, bool on) { eng.SetKeyHeld(key, on); }
    void ReleaseKeys() {
        for (const char* k : {"W", "A", "S", "D", "Up", "Down", "Left", "Right"}) Hold(k, false);
    }
    bool Driving() { return Obj("PlayerCar").GetComponent<game::CarDriver>()->Driving(); }

    // Steers the car at `target` with the arrow keys until the target is gone.
    bool DriveTo(GameObject& target) {
        GameObject& car = Obj("PlayerCar");
        for (int f = 0; f < kMaxFrames && target.activeInHierarchy(); ++f) {
            const Vec3 d = target.transform().position() - car.transform().position();
            const float have = game::heading::OfRotation(car.transform().rotation());
            const float err = game::heading::TurnTowards(have, game::heading::Of(d), 1e9f) - have;
            ReleaseKeys();
            Hold("Up", true);
            if (err > 2) Hold("Right", true);
            if (err < -2) Hold("Left", true);
            eng.Frame(game_test::kDt);
        }
        ReleaseKeys();
        return !target.activeInHierarchy();
    }

    // Walks her along a way clear of every solid thing to `target`, leg by leg,
    // each leg held with one or two of W, A, S, D, until the target is gone.
    bool WalkTo(GameObject& target) {
        GameObject& her = Obj("Player");
        const game_test::WalkRoute grid(eng, her);
        EXPECT_FALSE(grid.Blocked(target.transform().position())) << target.Path() << " is not clear to stand on";
        const auto way = grid.Way(her.transform().position(), target.transform().position());
        EXPECT_FALSE(way.empty()) << "no way on foot to " << target.Path();
        int f = 0;
        for (const Vec3& corner : way) {
            for (; f < kMaxFrames && target.activeInHierarchy(); ++f) {
                const Vec3 d = corner - her.transform().position();
                if (std::fabs(d.x) < 0.06f && std::fabs(d.z) < 0.06f) break;
                ReleaseKeys();
                if (d.x > 0.06f) Hold("D", true);
                if (d.x < -0.06f) Hold("A", true);
                if (d.z > 0.06f) Hold("W", true);
                if (d.z < -0.06f) Hold("S", true);
                eng.Frame(game_test::kDt);
            }
            if (!target.activeInHierarchy()) break;
        }
        ReleaseKeys();
        return !target.activeInHierarchy();
    }
};

TEST_F(LevelPlaytest, EveryLevelIsPlayedByKeysWellWithinItsCountdown) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::prefs().SetInt("Coins", 0);
        ASSERT_TRUE(PlayThrough(
            level, [this](GameObject& target) { return Driving() ? DriveTo(target) : WalkTo(target); }, kReadingPause));
        GameManager& gm = *GameManager::instance.Live();
        EXPECT_TRUE(gm.isComplete || Shown("Canvas/LevelCompletedFinal"));
        const float countdown = static_cast<float>(gm.LevelTime[level]);
        const float used = countdown - gm.timeRemaining;
        std::printf("level %2d played by keys in %5.1f s of its %3.0f s countdown (%2.0f %%)\n", level, used, countdown,
                    100 * used / countdown);
        RecordProperty("level" + std::to_string(level) + "_seconds", std::to_string(used));
        EXPECT_LE(used, 0.6f * countdown);
    }
}

// What each level's steps leave behind where a player can see it: the baby in
// her cot, chair or arms, the bottle on the counter, every toy in the box, the
// watering can back by the shed and the cat at her bowl, dinner on the table
// with the family seated round it.
TEST_F(LevelPlaytest, EveryStepLevelLeavesItsThingsWhereItsTaskSays) {
    struct Case { int level; std::vector<std::pair<std::string, std::string>> placed; };  // object at the start, its place
    const std::string home = "Dressing/Home/";
    const Case cases[] = {
        {0, {{"Player/Baby/Model", home + "Nursery/CotBed"}}},
        {2, {{"Player/Baby/Model", home + "Kitchen/ChairSeat"}, {home + "Props/Bottle", home + "Kitchen/BottleSpot"}}},
        {3, {{"Player/Baby/Model", "Player/Baby"}}},
        {5, {{home + "Props/Teddy", home + "Nursery/InTheBox"}, {home + "Props/ToyBlocks", home + "Nursery/InTheBox"},
             {home + "Props/ToyBall", home + "Nursery/InTheBox"}}},
        {6, {{"Player/Baby/Model", "Player/Baby"}}},
        {8, {{"Player/Baby/Model", home + "Nursery/CotBed"}}},
        {10, {{"Player/Baby/Model", home + "Kitchen/ChairSeat"}}},
        {12, {{home + "Props/WateringCan", home + "Garden/CanHook"}, {home + "Props/Cat", home + "Garden/BowlSide"}}},
        {15, {{home + "Props/Dinner", home + "Living/PlateSpot"}, {"Levels/Level15/Family/Father", home + "Living/SeatWest"},
              {"Levels/Level15/Family/Boy", home + "Living/SeatEast"}, {"Levels/Level15/Family/Girl", home + "Living/SeatNorth"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_TRUE(PlayThrough(c.level, [this](GameObject& target) {
            Obj("Player").transform().SetPosition(target.transform().position());
            return true;
        }));
        for (const auto& [thing, place] : c.placed) {
            SCOPED_TRACE(thing);
            const std::string name = thing.substr(thing.rfind('/') + 1);
            EXPECT_NE(Obj(place).Find(name), nullptr);  // it rests there now
        }
    }
}

}  // namespace
