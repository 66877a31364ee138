// Every level of "GamePlay" played from its start with held keys only, as a new
// player would: she walks round walls and furniture through the doorways, the
// car is steered along its road over the coins, and the player pauses a second
// to read before each button. Each level's time on its countdown is printed and
// must stay within 60 % of the countdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
