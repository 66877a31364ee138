// The panels of the ads object as the scenes ship them: every scene's ads object
// carries the waiting panel of both mediation controllers and the medium
// rectangle's fallback panel in the rectangle's place. In the real gameplay scene
// a pause with a menu interstitial to show puts the waiting panel over the game for
// 2.1 s of real time; with no medium rectangle to be had, the pause's toggle shows
// the fallback panel once the retries are over and Resume hides it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "ads/direct_ads_manager.h"
#include "ads/home_screen1.h"
#include "engine/data/scene_loader.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/image.h"
#include "game/state_keys.h"
#include "sdk/ad_world.h"
#include "sdk/mediation_sdk.h"
#include "tests/ads/ads_fixture.h"
#include "tests/game/gameplay_fixture.h"

namespace ads {
namespace {

// Runs `check` on the ads object of every scene file of the game, loaded as is.
template <class F>
void ForEachScenesAdsObject(F&& check) {
    game_test::ForEachGameScene({"Start", "MainMenu", "GamePlay", "BasketBall Scene", "Bubble"},
                                [&](engine::Scene& scene) {
                                    engine::GameObject* ads = scene.Find("AdsManager");
                                    ASSERT_NE(ads, nullptr);
                                    check(*ads);
                                });
}

TEST(SceneFallbackPanels, EverySceneCarriesOneInTheMediumRectanglesPlace) {
    ForEachScenesAdsObject([](engine::GameObject& ads) {
        auto* menu = ads.GetComponent<HomeScreen1>();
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
    });
}

TEST(SceneWaitingPanel, EverySceneGivesEveryControllerOneFullScreenPanelThatStartsHidden) {
    ForEachScenesAdsObject([](engine::GameObject& ads) {
        auto* home = ads.GetComponent<HomeScreen>();
        auto* menu = ads.GetComponent<HomeScreen1>();
        auto* direct = ads.GetComponent<DirectAdsManager>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(direct, nullptr);
        engine::GameObject* panel = home->watchAdPanel.Get();
        ASSERT_NE(panel, nullptr) << "the gameplay interstitial's wait has a panel to show";
        EXPECT_EQ(menu->watchAdPanel.Get(), panel);
        EXPECT_EQ(direct->loadingAdvertPanel.Get(), panel) << "the direct network's interstitial waits behind it too";
        EXPECT_EQ(panel->Path(), "AdsManager/WatchAdPanel") << "kept with the ads object across scenes";
        EXPECT_FALSE(panel->activeSelf());
        const auto covers = engine::render::CanvasRectOf(*panel);
        ASSERT_TRUE(covers.has_value());
        EXPECT_EQ(covers->x, 0);
        EXPECT_EQ(covers->y, 0);
        EXPECT_EQ(covers->width, engine::render::kCanvasWidth);
        EXPECT_EQ(covers->height, engine::render::kCanvasHeight);
        auto* image = panel->GetComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->raycastTarget) << "the game below takes no taps while the ad is coming";
    });
}

class GamePlayFallback : public game_test::GamePlayTest {
protected:
    GamePlayFallback() { testing::ClearAdStatics(); }
    ~GamePlayFallback() override { testing::ClearAdStatics(); }
};

TEST_F(GamePlayFallback, APauseWithAMenuInterstitialShowsTheWaitingPanelForTwoPointOneSecondsOfRealTime) {
    std::string error;
    ASSERT_TRUE(sdk::adWorld().Configure(sdk::AdNetwork::Mediation, sdk::AdFormat::Interstitial, "fill", "", error))
        << error;
    Play(0);
    engine::GameObject& panel = Obj("AdsManager/WatchAdPanel");
    Seconds(1);  // both interstitial units have loaded
    ASSERT_TRUE(sdk::mediation().IsInterstitialReady(HomeScreen1::instance->InterstitialAdUnitId));
    EXPECT_FALSE(panel.activeSelf());
    ASSERT_TRUE(Tap("Canvas/HUD/PauseButton"));
    EXPECT_TRUE(panel.activeInHierarchy());
    Seconds(1.95);
    EXPECT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(game::keys::GetInt(game::keys::InterstitialCounterMenu), 0);
    Seconds(0.1);  // 2 s: the ad is shown and counted under the panel
    EXPECT_EQ(game::keys::GetInt(game::keys::InterstitialCounterMenu), 1);
    EXPECT_TRUE(panel.activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(game::keys::GetInt(game::keys::InterstitialCounter), 0) << "the gameplay unit was not shown";
}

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
