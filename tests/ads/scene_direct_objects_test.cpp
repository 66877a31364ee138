// The direct manager's own objects as the scenes ship them: every scene's ads
// object gives it a banner backing, an offer panel with its text, and a
// more-games link to the studio's page on the store. In the running gameplay
// scene the backing comes and goes with the banner, the offer panel opens on
// WatchAdPanelFunc and its buttons close it (the watch button first starts a
// video that pays the offer's coins), and MoreGames opens the store page.
#include <gtest/gtest.h>

#include <string>

#include "ads/direct_ads_manager.h"
#include "engine/platform/platform.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/state_keys.h"
#include "sdk/ad_world.h"
#include "tests/ads/ads_fixture.h"
#include "tests/game/gameplay_fixture.h"

namespace ads {
namespace {

// Checks the scene data as loaded, with nothing played; the GamePlayDirectObjects tests below then
// drive the same objects in the running gameplay scene. An ASSERT that fails here returns from the
// lambda alone, not from the test around it.
TEST(SceneDirectObjects, EverySceneGivesTheDirectManagerItsBackingOfferPanelAndLink) {
    game_test::ForEachGameScene({"Start", "MainMenu", "GamePlay", "BasketBall Scene", "Bubble"}, [](engine::Scene& scene) {
        engine::GameObject* ads = scene.Find("AdsManager");
        ASSERT_NE(ads, nullptr);
        auto* direct = ads->GetComponent<DirectAdsManager>();
        ASSERT_NE(direct, nullptr);

        engine::GameObject* back = direct->bannerBack.Get();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Path(), "AdsManager/BannerBack") << "kept with the ads object across scenes";
        EXPECT_FALSE(back->activeSelf()) << "no banner has loaded yet";
        ASSERT_NE(back->GetComponent<engine::Image>(), nullptr);
        EXPECT_FALSE(back->GetComponent<engine::Image>()->raycastTarget) << "the backing takes no taps from the game";

        engine::GameObject* panel = direct->watchAdPanel.Get();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Path(), "AdsManager/OfferPanel");
        EXPECT_FALSE(panel->activeSelf());
        // The rectangle comes back as an optional, so it is asserted before its size is read.
        const auto covers = engine::render::CanvasRectOf(*panel);
        ASSERT_TRUE(covers.has_value());
        EXPECT_EQ(covers->width, engine::render::kCanvasWidth) << "the game below takes no taps while it is open";
        EXPECT_EQ(covers->height, engine::render::kCanvasHeight);

        ASSERT_TRUE(direct->watchAdPanelText);
        EXPECT_EQ(direct->watchAdPanelText->gameObject().Path(), "AdsManager/OfferPanel/Box/Text");
        for (const char* button : {"AdsManager/OfferPanel/Box/WatchButton", "AdsManager/OfferPanel/Box/CloseButton"}) {
            engine::GameObject* go = scene.Find(button);
            ASSERT_NE(go, nullptr) << button;
            auto* b = go->GetComponent<engine::Button>();
            ASSERT_NE(b, nullptr) << button;
            // Shows only that something is wired to each button; what a tap does is covered by the
            // offer panel test.
            EXPECT_FALSE(b->onClick.empty()) << button;
        }

        EXPECT_FALSE(direct->isTollvik);
        EXPECT_FALSE(direct->isMarrowind);
        // The link is stored with its {store} placeholder unexpanded; the MoreGames test expects
        // the store base in its place.
        EXPECT_EQ(direct->MoreGamesLink, "{store}/store/apps/developer?id=Marrowind");
    });
}

// Clears the ad statics on both sides of each test, since they belong to the process and not to
// the scene. The destructor body runs before the base fixture is torn down.
class GamePlayDirectObjects : public game_test::GamePlayTest {
protected:
    GamePlayDirectObjects() {
        testing::ClearAdStatics();
        DirectAdsManager::bannerNo = 0;
    }
    ~GamePlayDirectObjects() override { testing::ClearAdStatics(); }

    // Makes the direct network fill requests of one format. Call it before the requests it should
    // affect, which for those sent at start-up means before Play. A failed ASSERT leaves only this
    // helper, so the calling test carries on.
    void Fill(sdk::AdFormat format) {
        std::string error;
        ASSERT_TRUE(sdk::adWorld().Configure(sdk::AdNetwork::Direct, format, "fill", "", error)) << error;
    }
};

// Show, hide and destroy each end with the backing hidden, so every round requests a banner anew
// and asserts that the backing is up first. Without that, the next EXPECT_FALSE could pass on a
// backing that was never shown.
TEST_F(GamePlayDirectObjects, TheBackingShowsWithALoadedBannerAndHidesWithItsShowHideAndDestroy) {
    Fill(sdk::AdFormat::Banner);
    Play(0);
    DirectAdsManager& direct = *DirectAdsManager::instance.Live();
    engine::GameObject& back = Obj("AdsManager/BannerBack");
    direct.RequestBanner();
    // Loading takes time, so the request alone must not raise the backing.
    EXPECT_FALSE(back.activeSelf());
    Seconds(1);  // the banner has loaded
    EXPECT_TRUE(back.activeInHierarchy());
    direct.ShowBannerAd();
    EXPECT_FALSE(back.activeSelf());
    direct.RequestBanner();
    Seconds(1);
    ASSERT_TRUE(back.activeSelf());
    direct.HideBannerAd();
    EXPECT_FALSE(back.activeSelf());
    direct.RequestBanner();
    Seconds(1);
    ASSERT_TRUE(back.activeSelf());
    direct.DestroyBannerAd();
    EXPECT_FALSE(back.activeSelf());
}

TEST_F(GamePlayDirectObjects, AFailedBannerLeavesTheBackingHidden) {
    std::string error;
    ASSERT_TRUE(sdk::adWorld().Configure(sdk::AdNetwork::Direct, sdk::AdFormat::Banner, "nofill", "", error)) << error;
    Play(0);
    DirectAdsManager::instance.Live()->RequestBanner();
    // Twice the second in which a filled banner raises the backing in the test above, so a hidden
    // backing here is not just a slow load.
    Seconds(2);
    EXPECT_FALSE(Obj("AdsManager/BannerBack").activeSelf());
}

// The order matters: closing is tried first to show that it pays nothing, and the second opening
// relies on the label left by the first.
TEST_F(GamePlayDirectObjects, TheOfferPanelOpensWithItsTextAndItsButtonsCloseIt) {
    Fill(sdk::AdFormat::Rewarded);
    Play(0);
    DirectAdsManager& direct = *DirectAdsManager::instance.Live();
    Seconds(1);  // the start-up rewarded requests have loaded
    engine::GameObject& panel = Obj("AdsManager/OfferPanel");

    direct.WatchAdPanelFunc("EarnCoinsText");
    EXPECT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(TextOf("AdsManager/OfferPanel/Box/Text"), "Watch ad to earn 500 coins");
    ASSERT_TRUE(Tap("AdsManager/OfferPanel/Box/CloseButton"));
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(Coins(), 0);

    direct.WatchAdPanelFunc("Other");
    EXPECT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(TextOf("AdsManager/OfferPanel/Box/Text"), "Watch ad to earn 500 coins") << "another text keeps the label";
    // Read just before the tap, so the check below measures this one video whatever the counter
    // held.
    const int rewardsBefore = game::keys::GetInt(game::keys::Reward);
    ASSERT_TRUE(Tap("AdsManager/OfferPanel/Box/WatchButton"));
    // Checked before any time passes: the tap itself closes the panel, and the payout comes later.
    EXPECT_FALSE(panel.activeSelf());
    Seconds(3);  // the video plays through and pays
    // Coins were 0 after the close button, so the total must equal one payout; paying twice would
    // give double and fail.
    EXPECT_EQ(Coins(), direct.rewardCoinsOnAd);
    EXPECT_EQ(game::keys::GetInt(game::keys::Reward), rewardsBefore + 1);
}

TEST_F(GamePlayDirectObjects, MoreGamesOpensTheStudiosStorePage) {
    Play(0);
    DirectAdsManager::instance.Live()->MoreGames();
    const auto& urls = engine::app().openedUrls();
    ASSERT_EQ(urls.size(), 1u);
    // Built from the app's own store base, so the test holds whatever base the run uses.
    EXPECT_EQ(urls[0].url, engine::app().storeBase() + "/store/apps/developer?id=Marrowind");
}

}  // namespace
}  // namespace ads
