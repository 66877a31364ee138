// The placeholder start-up scene: it hands over to the main menu by itself after
// its delay, or at once through its Play button.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using StartScene = frontendtest::MenuFixture;

TEST_F(StartScene, HandsOverToTheMenuAfterItsDelay) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", {}, "Start"));
    EXPECT_EQ(eng->activeScene()->buildIndex(), 0);
    Frames(170);
    EXPECT_EQ(sceneName(), "Start");
    Frames(15);
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_EQ(eng->activeScene()->buildIndex(), 1);
}

TEST_F(StartScene, ThePlayButtonOpensTheMenuAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", {}, "Start"));
    ASSERT_TRUE(Obj("Canvas/PlayButton").GetComponent<engine::Button>()->Press());
    Frames(1);
    EXPECT_EQ(sceneName(), "MainMenu");
}

}  // namespace
