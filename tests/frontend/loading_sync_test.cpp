// The loading bar: it fills over frames of scaled time and, once full, loads the
// gameplay scene for play modes 1 and 2 only, reading the mode of the running
// menu or, once the menu scene has gone, of the last menu that ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "frontend/loading_sync.h"
#include "game/game_manager.h"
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

// A gameplay scene that cannot be loaded leaves the player on the menu, not on a
// full bar for ever; the next Play tries again.
TEST_F(LoadingSyncTest, ARefusedGamePlayLoadHidesTheLoadingScreenAndTheNextPlayTriesAgain) {
    gamePlayBroken = true;
    ASSERT_NO_FATAL_FAILURE(Boot());
    menu().Number = 1;
    menu().PlayGame();
    Frames(190);
    EXPECT_EQ(gamePlayLoads(), 1);
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_FALSE(Active("Canvas/Loading"));
    menu().PlayGame();
    ASSERT_TRUE(Active("Canvas/Loading"));
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    Frames(190);
    EXPECT_EQ(gamePlayLoads(), 2);
    EXPECT_FALSE(Active("Canvas/Loading"));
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

// A run whose first scene is the gameplay scene has never had a menu, so no play
// mode was ever chosen: its loading screen fills, says so once in the log, loads
// nothing and keeps running without a fault, shown again or not.
TEST(LoadingSyncWithoutMenu, AGamePlayFirstRunLogsTheMissingModeOnceAndLoadsNothing) {
    frontend::MainMenu::instance.Reset();
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    std::vector<std::string> faults;
    ASSERT_TRUE(engine::SceneLoader(std::string(CRADLE_SOURCE_DIR) + "/scenes").Install(eng, faults))
        << ::testing::PrintToString(faults);
    ASSERT_TRUE(eng.LoadSceneNow("GamePlay"));
    eng.Frame(1.0 / 60);
    ASSERT_TRUE(game::GameManager::instance);
    const int loads = eng.sceneLoads();
    const auto warnings = [&] {
        int n = 0;
        for (const auto& e : eng.platform().log.entries())
            n += e.text.find("no main menu has run") != std::string::npos;
        return n;
    };

    game::GameManager::instance->Restart();  // shows the gameplay scene's own loading screen
    engine::GameObject* loading = eng.FindObject("Canvas/Loading");
    ASSERT_TRUE(loading && loading->activeSelf());
    auto* bar = loading->GetComponent<LoadingSync>();
    ASSERT_TRUE(bar && bar->fillerAsync);
    for (int i = 0; i < 5 * 60; ++i) eng.Frame(1.0 / 60);  // past the 3 s fill
    EXPECT_FLOAT_EQ(bar->fillerAsync->fillAmount, 1.0f);
    EXPECT_EQ(warnings(), 1);

    loading->SetActive(false);
    loading->SetActive(true);
    for (int i = 0; i < 2 * 60; ++i) eng.Frame(1.0 / 60);
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(eng.sceneLoads(), loads);
    EXPECT_EQ(eng.activeScene()->name(), "GamePlay");
}

}  // namespace
