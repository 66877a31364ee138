// The HUD's arrow that shows which way the next spot lies: its turn for a spot
// ahead, beside and behind the player as a camera sees the ground, and in a level
// of the gameplay scene, the fridge of the feeding level and then the spot after it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/target_arrow.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::Quat;
using engine::Vec3;
using game::TargetArrow;

// Where a turned arrow points on the screen (x right, y up).
engine::Vec2 Pointing(float turn) {
    const float t = turn * std::numbers::pi_v<float> / 180;
    return {std::sin(t), -std::cos(t)};
}

TEST(TargetArrowTurn, PointsUpTheScreenForWhatLiesAheadOfTheCamera) {
    struct Case { const char* what; Vec3 camera; Vec3 to; engine::Vec2 screen; };
    const Case cases[] = {
        {"ahead, camera looking down the +z way", {45, 0, 0}, {0, 0, 10}, {0, 1}},
        {"to the right", {45, 0, 0}, {10, 0, 0}, {1, 0}},
        {"to the left", {45, 0, 0}, {-10, 0, 0}, {-1, 0}},
        {"behind", {45, 0, 0}, {0, 0, -10}, {0, -1}},
        {"ahead of a camera looking along +x", {30, 90, 0}, {10, 0, 0}, {0, 1}},
        {"right of a camera looking along +x", {30, 90, 0}, {0, 0, -10}, {1, 0}},
        {"up the screen of a camera looking straight down", {90, 0, 0}, {0, 0, 10}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 p = Pointing(TargetArrow::TurnTowards({1, 0, 1}, Vec3{1, 0, 1} + c.to, Quat::Euler(c.camera)));
        EXPECT_NEAR(p.x, c.screen.x, 1e-3);
        EXPECT_NEAR(p.y, c.screen.y, 1e-3);
    }
}

class TargetArrowInLevel : public game_test::GamePlayTest {};

TEST_F(TargetArrowInLevel, PointsAtTheOpenSpotAndFollowsTheLevelToTheNext) {
    Play(2);
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(2);
    engine::GameObject& arrow = Obj("Canvas/HUD/Arrow");
    auto* pointer = arrow.GetComponent<TargetArrow>();
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(arrow.activeInHierarchy());
    engine::GameObject& fridge = Obj("Levels/Level2/Zone0");
    EXPECT_EQ(pointer->target.Get(), &fridge);
    auto pointing = [&] { return Pointing(arrow.transform().localEulerAngles().z); };
    // The fridge lies ahead of her, into the house, and to the right.
    EXPECT_GT(pointing().y, 0.2f);
    EXPECT_GT(pointing().x, 0.2f);
    // Past the fridge to its east, the arrow turns back to the left.
    engine::GameObject& her = Obj("Player");
    her.transform().SetPosition(fridge.transform().position() + Vec3{4, 0, 0});
    Frames(1);
    EXPECT_LT(pointing().x, -0.9f);
    // At the fridge and its step done, the next spot opens and the arrow points there.
    her.transform().SetPosition(fridge.transform().position());
    Frames(3);
    ASSERT_TRUE(Tap("Canvas/TaskCompleteButton"));
    for (int f = 0; f < 600 && !Shown("Levels/Level2/Zone1"); ++f) Frames(1);
    ASSERT_TRUE(Shown("Levels/Level2/Zone1"));
    Frames(2);
    EXPECT_TRUE(arrow.activeInHierarchy());
    EXPECT_EQ(pointer->target.Get(), &Obj("Levels/Level2/Zone1"));
}

}  // namespace
