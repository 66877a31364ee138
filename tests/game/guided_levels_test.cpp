// The guided sequences of the gameplay scene's levels 1 and 13: opened by the
// level's first task, a message, a change of view, the next message, then the
// view comes back and the guide closes while the level carries on. A guide left
// open is closed, with the main view back, by the level's last task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera_view.h"
#include "engine/ui/camera.h"
#include "engine/ui/text_animator.h"
#include "game/level_manager.h"
#include "game/text_handler.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using game::GameManager;

constexpr const char* kStepLine = "Canvas/HUD/StepText";

class GuidedLevelsTest : public game_test::GamePlayTest {
public:
    engine::Camera* View(const std::string& path) { return Obj(path).GetComponent<engine::Camera>(); }
    engine::Camera* MainView() { return View("Main Camera"); }
    std::string Message(int level) {
        return Obj("Canvas/Guides/Level" + std::to_string(level) + "/Message").GetComponent<engine::TextAnimator>()->text;
    }
    std::string Guide(int level) { return "Canvas/Guides/Level" + std::to_string(level); }
};

TEST_F(GuidedLevelsTest, OnlyTheGuidedLevelsOpenAGuideWithTheirFirstTask) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE(level);
        Play(level);
        EXPECT_FALSE(Shown(Guide(1)));
        EXPECT_FALSE(Shown(Guide(13)));
        EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(2);
        EXPECT_EQ(Shown(Guide(1)), level == 1);
        EXPECT_EQ(Shown(Guide(13)), level == 13);
        EXPECT_EQ(engine::Camera::main(), MainView());
    }
}

TEST_F(GuidedLevelsTest, AMessageAChangeOfViewTheNextMessageThenTheLevelCarriesOn) {
    struct Case { int level; std::string first, second; };
    const Case cases[] = {
        {1, "Your car is ready. Tap Next to see the way to the hospital.",
         "Drive along the road and collect every coin on the way."},
        {13, "A busy road runs through the park. Tap Next to see it.",
         "Keep the baby on the path: stepping onto the road fails the level."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameManager& gm = Play(c.level);
        EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(2);
        const std::string guide = Guide(c.level), next = guide + "/NextButton";
        engine::Camera* second = View("GuideViews/Level" + std::to_string(c.level));
        ASSERT_TRUE(Shown(guide));
        EXPECT_EQ(Message(c.level), c.first);
        EXPECT_FALSE(second->enabled());
        EXPECT_FALSE(Shown(kStepLine)) << "the step line keeps clear of the guide";

        EXPECT_TRUE(Tap(next));  // the change of view, and the next message
        EXPECT_EQ(engine::Camera::main(), second);
        EXPECT_EQ(Message(c.level), c.second);
        EXPECT_TRUE(Tap(next));  // during the reveal: ignored
        EXPECT_EQ(engine::Camera::main(), second);
        Seconds(3);
        EXPECT_TRUE(Tap(next));  // back to the main view
        EXPECT_EQ(engine::Camera::main(), MainView());
        EXPECT_TRUE(Tap(next));  // used up: the guide closes
        EXPECT_FALSE(Shown(guide));
        EXPECT_TRUE(Shown(kStepLine));
        EXPECT_FALSE(second->enabled());
        EXPECT_EQ(engine::Camera::main(), MainView());

        // The level itself went on meanwhile and still waits for the player.
        EXPECT_TRUE(gm.timerIsRunning);
        EXPECT_EQ(gm.levelManager->taskIndex, 1);
        EXPECT_FALSE(gm.isComplete || gm.isFailed);
    }
}

TEST_F(GuidedLevelsTest, TheStepLineComesBackWhenTheGuideIsClosed) {
    for (int level : {1, 13}) {
        SCOPED_TRACE(level);
        Play(level);
        EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(2);
        ASSERT_FALSE(Shown(kStepLine));
        EXPECT_TRUE(Tap(Guide(level) + "/CloseButton"));
        EXPECT_FALSE(Shown(Guide(level)));
        EXPECT_TRUE(Shown(kStepLine));
        Seconds(3);
        EXPECT_FALSE(TextOf(kStepLine).empty()) << "it names the level's first step";
    }
}

TEST_F(GuidedLevelsTest, AGuideLeftOnItsSecondViewClosesWithTheLevelsLastTask) {
    GameManager& gm = Play(1);
    EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(2);
    EXPECT_TRUE(Tap("Canvas/Guides/Level1/NextButton"));
    ASSERT_EQ(engine::Camera::main(), View("GuideViews/Level1"));
    for (int k = 0; k < 6; ++k) {
        Obj("PlayerCar").transform().SetPosition(Obj("Levels/Level1/Track/Coin" + std::to_string(k)).transform().position());
        Frames(3);
    }
    ASSERT_TRUE(Shown("Canvas/InstructionsPanel"));  // the track is done
    EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    EXPECT_FALSE(Shown("Canvas/Guides/Level1"));
    EXPECT_EQ(engine::Camera::main(), MainView());
    Seconds(1.2);
    EXPECT_TRUE(gm.isComplete);
}

// The guide's second view is of what its messages describe: the road to the
// hospital with its coins and the hospital itself; the busy road beside the
// park and the path she walks.
TEST_F(GuidedLevelsTest, EachGuidesSecondViewShowsWhatItsMessagesDescribe) {
    struct Case { int level; std::vector<std::string> seen; };
    const Case cases[] = {
        {1, {"Levels/Level1/CarSpawns/C0", "Levels/Level1/Track/Coin0", "Levels/Level1/Track/Coin5", "Dressing/Hospital"}},
        {13, {"Levels/Level13/Spawns/P0", "Levels/Level13/Zone", "Levels/Level13/Road/Strip0", "Levels/Level13/Road/Strip11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Play(c.level);
        EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(2);
        EXPECT_TRUE(Tap(Guide(c.level) + "/NextButton"));
        const engine::render::CameraView view(*View("GuideViews/Level" + std::to_string(c.level)));
        for (const std::string& path : c.seen) {
            SCOPED_TRACE(path);
            const engine::Vec3 v = view.ToView(Obj(path).transform().position());
            ASSERT_GT(v.z, 0);  // ahead of the camera
            const engine::Vec2 at = view.ToCanvas(v);
            EXPECT_GE(at.x, 0);
            EXPECT_LE(at.x, engine::render::kCanvasWidth);
            EXPECT_GE(at.y, 0);
            EXPECT_LE(at.y, engine::render::kCanvasHeight);
        }
    }
}

}  // namespace
