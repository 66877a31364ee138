// The loading bar: it fills over frames of scaled time and, once full, loads the
// gameplay scene for play modes 1 and 2 only, reading the mode of the running
// menu or, once the menu scene has gone, of the last menu that ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/time/time.h"
#include "frontend/loading_sync.h"
#include "game/state_keys.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using frontend::LoadingSync;
using frontendtest::MenuFixture;

class LoadingSyncTest : public MenuFixture {
protected:
    LoadingSync& bar() { return *Obj("Canvas/Loading").GetComponent<LoadingSync>(); }
    float fill() { return bar().fillerAsync->fillAmount; }
    int gamePlayLoads() { return static_cast<int>(std::count(requested.begin(), requested.end(), "GamePlay")); }
};

TEST_F(LoadingSyncTest, TheMenuBarStartsEmptyAndRunsAsSoonAsItIsShown) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_TRUE(bar().enabled());
    EXPECT_FLOAT_EQ(bar().waitTime, 3.0f);
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    menu().PlayGame();
    Frames(60);
    EXPECT_NEAR(fill(), 1.0f / 3.0f, 1e-4);
    engine::Time::SetTimeScale(0.5f);  // scaled time: half speed
    Frames(60);
    EXPECT_NEAR(fill(), 0.5f, 1e-4);
}

TEST_F(LoadingSyncTest, AFullBarLoadsGamePlayOnlyForModesOneAndTwo) {
    struct Case {
        int number;
        bool loads;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{0, false}}) {
        SCOPED_TRACE(c.number);
        ASSERT_NO_FATAL_FAILURE(Boot());
        menu().Number = c.number;
        if (c.number == 3) menu().PlayMode();  // mode 3 shows the loading screen itself
        else menu().PlayGame();
        ASSERT_TRUE(Active("Canvas/Loading"));
        Frames(170);
        EXPECT_EQ(gamePlayLoads(), 0);
        EXPECT_EQ(sceneName(), "MainMenu");
        Frames(20);  // 3 s have passed
        EXPECT_EQ(gamePlayLoads(), c.loads ? 1 : 0);
        EXPECT_EQ(sceneName(), c.loads ? "GamePlay" : "MainMenu");
        if (!c.loads) {
            Frames(120);
            EXPECT_FLOAT_EQ(fill(), 1.0f);  // the full bar stays on screen
            EXPECT_EQ(gamePlayLoads(), 0);
        }
    }
}

// The gameplay scene's own loading screen reads the mode of the menu that ran
// before it: the menu is gone, yet its mode number is still read.
TEST_F(LoadingSyncTest, ABarInALaterSceneReadsTheModeOfTheLastMenu) {
    for (const int number : {2, 3}) {
        SCOPED_TRACE(number);
        ASSERT_NO_FATAL_FAILURE(Boot());
        menu().ModeSelection(number);
        const auto doc = engine::json::parse(R"({"objects": [
          {"name": "Loading", "components": [{"type": "Image", "fillAmount": 0},
                                             {"type": "LoadingSync", "fillerAsync": "Loading", "waitTime": 1}]}]})");
        std::vector<std::string> faults;
        auto next = engine::SceneLoader::Build(doc, "Level.json", faults);
        ASSERT_TRUE(next) << ::testing::PrintToString(faults);
        eng->EnterScene(std::move(next));
        EXPECT_FALSE(frontend::MainMenu::instance);  // the menu scene is gone
        Frames(70);
        EXPECT_EQ(gamePlayLoads(), number == 2 ? 1 : 0);
    }
}

TEST_F(LoadingSyncTest, ContinueAgainRestartsFromLevelZeroAndEnablesTheBarAfterTwoAndAHalfSeconds) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](engine::Prefs& p) { p.SetInt("Level", 7); }));
    bar().SetEnabled(false);
    menu().ContinueAgain();
    EXPECT_TRUE(Active("Canvas/Loading"));
    EXPECT_EQ(engine::prefs().GetInt("Level"), 0);
    Frames(145);
    EXPECT_FALSE(bar().enabled());
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    Frames(5);
    EXPECT_TRUE(bar().enabled());
    Frames(10);
    EXPECT_GT(fill(), 0.0f);
}

}  // namespace
