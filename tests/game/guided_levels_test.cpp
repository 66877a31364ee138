// The guided sequences of the gameplay scene's levels 1 and 13: opened by the
// level's first task, a message, a change of view, the next message, then the
// view comes back and the guide closes while the level carries on. A guide left
// open is closed, with the main view back, by the level's last task.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/camera.h"
#include "engine/ui/text_animator.h"
#include "game/level_manager.h"
#include "game/text_handler.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using game::GameManager;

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
        EXPECT_FALSE(second->enabled());
        EXPECT_EQ(engine::Camera::main(), MainView());

        // The level itself went on meanwhile and still waits for the player.
        EXPECT_TRUE(gm.timerIsRunning);
        EXPECT_EQ(gm.levelManager->taskIndex, 1);
        EXPECT_FALSE(gm.isComplete || gm.isFailed);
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

}  // namespace
