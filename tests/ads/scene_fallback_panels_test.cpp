// The medium rectangle's fallback panel as the scenes ship it: every scene's ads
// object carries one in the rectangle's place, and in the real gameplay scene,
// with no medium rectangle to be had, the pause's toggle shows the panel once the
// retries are over and Resume hides it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/home_screen1.h"
#include "engine/data/scene_loader.h"
#include "tests/ads/ads_fixture.h"
#include "tests/game/gameplay_fixture.h"

namespace ads {
namespace {

TEST(SceneFallbackPanels, EverySceneCarriesOneInTheMediumRectanglesPlace) {
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    for (const char* name : {"Start", "MainMenu", "GamePlay", "BasketBall Scene", "Bubble"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> faults;
        auto scene = loader.Load(name, faults);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        engine::GameObject* ads = scene->Find("AdsManager");
        ASSERT_NE(ads, nullptr);
        auto* menu = ads->GetComponent<HomeScreen1>();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->fallbackPanels.size(), 1u);
        engine::GameObject* panel = menu->fallbackPanels[0].Get();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Path(), "AdsManager/MrecFallbackPanel") << "kept with the ads object across scenes";
        EXPECT_FALSE(panel->activeSelf());
        ASSERT_TRUE(panel->rect);
        // Where the mediation network puts the 300 x 250 rectangle: the bottom left.
        EXPECT_EQ(panel->rect->anchorMin.x, 0);
        EXPECT_EQ(panel->rect->anchorMin.y, 0);
        EXPECT_EQ(panel->rect->pivot.x, 0);
        EXPECT_EQ(panel->rect->pivot.y, 0);
        EXPECT_EQ(panel->rect->size.x, 300);
        EXPECT_EQ(panel->rect->size.y, 250);
    }
}

class GamePlayFallback : public game_test::GamePlayTest {
protected:
    GamePlayFallback() { testing::ClearAdStatics(); }
    ~GamePlayFallback() override { testing::ClearAdStatics(); }
};

TEST_F(GamePlayFallback, APauseWithNoRectangleToHaveShowsThePanelAndResumeHidesIt) {
    Play(0);
    engine::GameObject& panel = Obj("AdsManager/MrecFallbackPanel");
    Seconds(9);  // the start-up load of the rectangle and its two retries have failed
    ASSERT_EQ(HomeScreen1::instance->retryAttempt, 3);
    EXPECT_FALSE(panel.activeSelf()) << "nothing asked for the rectangle yet";
    ASSERT_TRUE(Tap("Canvas/HUD/PauseButton"));
    Seconds(2.2);  // the toggle, 2.1 s of real time after the pause, asks for a fresh load
    EXPECT_TRUE(HomeScreen1::instance->showOnLoadRequest);
    EXPECT_FALSE(panel.activeSelf());
    Seconds(0.5);  // which fails on real time too, and there are no retries left
    EXPECT_TRUE(panel.activeInHierarchy());
    ASSERT_TRUE(Tap("Canvas/PausedPanel/ResumeButton"));
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(HomeScreen1::instance->showOnLoadRequest);
}

}  // namespace
}  // namespace ads
