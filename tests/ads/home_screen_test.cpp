// The gameplay placements of HomeScreen: a rewarded request and an interstitial
// that find no mediation ad go to the direct network and pay or show nothing; a
// ready interstitial runs the waiting-panel sequence in real time and is counted.
#include "ads/home_screen.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/time/time.h"
#include "game/state_keys.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;
using testing::Params;

// A gameplay controller whose interstitial unit holds an ad until it expires.
class ReadyHomeScreen : public HomeScreen {
    CRADLE_COMPONENT(ReadyHomeScreen)
public:
    bool ready = true;

private:
    bool InterstitialReady() const override { return ready; }
};

CRADLE_REGISTER(ReadyHomeScreen)
void ReadyHomeScreen::reflect(engine::Reflection<ReadyHomeScreen>&) {}

class Placements : public testing::AdsWorld {
protected:
    // Without the mediation network: these drive the handlers directly.
    Placements() : testing::AdsWorld(testing::NoMediationConfig()) {
        MakeAdsManager();
        Step(64);  // the direct manager's start-up has requested its slots and heard back
        Forget();
    }
};

TEST_F(Placements, ARewardedRequestWithNoAdAnywherePaysNothingAndLeavesTheKindPending) {
    auto go = GameObject::Create("GameManager");
    go->AddComponent<game::GameManager>();
    Forget();
    HomeScreen::rewardString = "SkipLevel";
    HomeScreen::instance->ShowRewardedAd();
    // The direct network found nothing either and asked for new ads.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"Loading the rewarded ad.", "Request Reward",
                                                  "<color=red>Rewarded Video Request: </color> 2"}));
    Step(120);
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
    EXPECT_EQ(keys::GetInt(keys::Reward), 0);
    EXPECT_FALSE(keys::IsUnlocked(1));
    EXPECT_TRUE(NewEvents().empty());
}

TEST_F(Placements, ALaterRewardedRequestPaysOnlyItsOwnKind) {
    keys::Set(keys::Level, 0);
    auto go = GameObject::Create("GameManager");
    auto* gm = go->AddComponent<game::GameManager>();
    gm->levelCoins = {10};
    HomeScreen::rewardString = "SkipLevel";
    HomeScreen::instance->ShowRewardedAd();  // no ad: nothing paid
    HomeScreen::rewardString = "DoubleCoins";
    HomeScreen::instance->ShowRewardedAd();
    HomeScreen::instance->GiveReward();  // the second request's ad paid out
    EXPECT_EQ(keys::GetInt(keys::Coins), 20);
    EXPECT_FALSE(keys::IsUnlocked(1));
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
}

TEST_F(Placements, OfflineTheRewardedRequestDoesNothingAtAll) {
    engine::device().SetOnline(false);
    HomeScreen::rewardString = "ContinueGame";
    HomeScreen::instance->ShowRewardedAd();
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(HomeScreen::rewardString, "ContinueGame");
}

TEST_F(Placements, AnInterstitialWithNoAdRequestsOneDirectSlotAndShowsNoPanel) {
    auto panel = GameObject::Create("WatchAdPanel");
    panel->SetActive(false);
    HomeScreen::instance->watchAdPanel = panel;
    HomeScreen::instance->ShowInterstitial();
    Step(200);
    EXPECT_FALSE(panel->activeSelf());
    // The build's settings give slot 2 its unit; the run fills nothing, so the load finds no ad.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"<color=red>Request: </color> 2",
                                                  "Interstitial ad failed to load with error: No fill."}));
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 0);
    EXPECT_TRUE(NewEvents().empty());
}

TEST_F(Placements, WithoutAPanelOrADirectManagerNothingBreaks) {
    engine::Destroy(&DirectAdsManager::instance->gameObject());
    Step(1);
    HomeScreen::rewardString = "SkipLevel";
    HomeScreen::instance->ShowRewardedAd();
    HomeScreen::instance->ShowInterstitial();
    Step(10);
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
}

TEST_F(Placements, BannersThatHaveNotLoadedAreNamed) {
    HomeScreen::instance->isRightBannerLoaded = true;
    HomeScreen::instance->ToggleBannerVisibility(true);
    HomeScreen::instance->ToggleBannerVisibility(false);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"Left banner not ready yet."}));
}

class ReadyInterstitial : public testing::AdsWorld {
protected:
    ReadyInterstitial() {
        auto ads = MakeAdsManager<ReadyHomeScreen>();
        home = Ref<ReadyHomeScreen>(ads->GetComponent<ReadyHomeScreen>());
        panel = GameObject::Create("WatchAdPanel");
        panel->SetActive(false);
        home->watchAdPanel = panel;
        Step(1);
        Forget();
    }
    Ref<ReadyHomeScreen> home;
    Ref<GameObject> panel;
};

TEST_F(ReadyInterstitial, ShowsThePanelWaitsTwoSecondsRealTimeCountsAndHidesThePanel) {
    keys::Set(keys::InterstitialCounter, 4);
    engine::Time::SetTimeScale(0);  // paused: the waits run on real time all the same
    home->ShowInterstitial();
    EXPECT_TRUE(panel->activeSelf());
    const auto log = eng().platform().log.Since(0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "GamePlay");
    EXPECT_EQ(log.back().level, engine::LogLevel::Error);

    Step(127);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 4);
    Step(1);  // 2 s
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 5);
    const auto events = NewEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "InterstitialCounter");
    EXPECT_EQ(events[0].params, Params({{"Mode", "Interstitial"}, {"InterstitialCounetr", "5"}}));
    EXPECT_TRUE(panel->activeSelf());
    Step(6);
    EXPECT_TRUE(panel->activeSelf());
    Step(1);  // 0.1 s after the show
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(HomeScreen::instance.Get(), home.Get());
}

TEST_F(ReadyInterstitial, AnAdThatExpiresDuringTheWaitIsNeitherShownNorCountedAndThePanelStillCloses) {
    home->ShowInterstitial();
    Step(60);
    home->ready = false;
    Step(68 + 7);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 0);
    EXPECT_TRUE(NewEvents().empty());
}

TEST_F(ReadyInterstitial, EachPlacementIsCounted) {
    for (int i = 0; i < 3; ++i) {
        home->ShowInterstitial();
        Step(135);
    }
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 3);
    EXPECT_EQ(engine::prefs().GetInt("InterstitialCounter"), 3);
    EXPECT_EQ(NewEvents().size(), 3u);
}

TEST_F(ReadyInterstitial, ACountAtTheLargestIntegerStaysThere) {
    keys::Set(keys::InterstitialCounter, INT_MAX);
    home->ShowInterstitial();
    Step(135);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), INT_MAX);
    const auto events = NewEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params, Params({{"Mode", "Interstitial"}, {"InterstitialCounetr", "2147483647"}}));
}

}  // namespace
}  // namespace ads
