// The direct-network manager: its start-up requests, the fallback paths when no
// slot is ready (and when one is), the earned-reward path, the status label and
// the analytics wrappers.
#include "ads/direct_ads_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/state_keys.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;
using testing::Params;
using Lines = std::vector<std::string>;

// A manager whose chosen slots hold ads that can be shown.
class ReadyDirectAdsManager : public DirectAdsManager {
    CRADLE_COMPONENT(ReadyDirectAdsManager)
public:
    std::set<int> interstitials, rewarded;
    bool rewardedInterstitial = false;

private:
    bool InterstitialSlotReady(int slot) const override { return interstitials.count(slot) > 0; }
    bool RewardedSlotReady(int slot) const override { return rewarded.count(slot) > 0; }
    bool RewardedInterstitialReady() const override { return rewardedInterstitial; }
};

CRADLE_REGISTER(ReadyDirectAdsManager)
void ReadyDirectAdsManager::reflect(engine::Reflection<ReadyDirectAdsManager>&) {}

class Direct : public testing::AdsWorld {
protected:
    DirectAdsManager& Started() {
        MakeAdsManager();
        Step(1);
        Forget();
        return *DirectAdsManager::instance;
    }
    ReadyDirectAdsManager& StartedReady() {
        auto ads = MakeAdsManager<HomeScreen, HomeScreen1, ReadyDirectAdsManager>();
        Step(1);
        Forget();
        return *ads->GetComponent<ReadyDirectAdsManager>();
    }
};

TEST_F(Direct, StartUpRequestsEverySlotInTurnAndStartsAnalytics) {
    keys::Set(keys::Npa, 0);
    MakeAdsManager();
    EXPECT_FALSE(sdk::analytics().initialized());
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{
                            "<color=red>Request: </color> 0",
                            "<color=red>Request: </color> 1",
                            "<color=red>Request: </color> 2",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 0",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 1",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 2",
                            "Loading the rewarded ad.",
                        }));
    EXPECT_EQ(DirectAdsManager::intersNo, 2);
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 2);
    EXPECT_EQ(DirectAdsManager::rewardInterBasedVideoNo, 0);
    EXPECT_EQ(engine::device().sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(DirectAdsManager::instance->NpaValue, 0);
    EXPECT_TRUE(sdk::analytics().initialized());
}

TEST_F(Direct, ConsentDefaultsToNonPersonalised) {
    EXPECT_EQ(Started().NpaValue, 1);
}

TEST_F(Direct, WithNoInterstitialReadyOnlyTheLastSetSlotIsRequested) {
    auto& direct = Started();
    auto panel = GameObject::Create("LoadingAdvertPanel");
    panel->SetActive(false);
    direct.loadingAdvertPanel = panel;
    direct.ShowInterstitial();
    Step(400);
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Request: </color> 2"}));
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Direct, ASlotNumberOutOfRangeRequestsNothing) {
    auto& direct = Started();
    for (int bad : {-1, 3}) {
        DirectAdsManager::intersNo = bad;
        DirectAdsManager::rewardBasedVideoNo = bad;
        DirectAdsManager::rewardInterBasedVideoNo = bad;
        direct.RequestInterstitial(false);
        direct.RequestRewardedVideo();
        direct.RequestRewardedInterstitialVideo();
    }
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(Direct, WithNothingRewardedReadyNewOnesAreRequestedAndNothingIsPaid) {
    auto& direct = Started();
    HomeScreen::rewardString = "SkipLevel";
    direct.ShowRewardBasedVideo();
    EXPECT_EQ(NewLog(), (Lines{"Loading the rewarded ad.", "Request Reward",
                               "<color=red>Rewarded Video Request: </color> 2"}));
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
    EXPECT_EQ(keys::GetInt(keys::Reward), 0);
}

TEST_F(Direct, OfflineARewardedRequestDoesNothingEvenWithAdsReady) {
    auto& direct = StartedReady();
    direct.rewarded = {0, 1, 2};
    direct.rewardedInterstitial = true;
    engine::device().SetOnline(false);
    HomeScreen::rewardString = "SkipLevel";
    direct.ShowRewardBasedVideo();
    direct.WatchAd();
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 2);
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
}

TEST_F(Direct, TheFirstReadyRewardedSlotIsShownAndAskedForAgainAtOnce) {
    auto& direct = StartedReady();
    direct.rewarded = {1, 2};
    direct.rewardedInterstitial = true;
    direct.ShowRewardBasedVideo();
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 1);
    EXPECT_EQ(NewLog(), (Lines{"Request Reward", "<color=red>Rewarded Video Request: </color> 1",
                               "<color=red>Rewarded Video Show: </color> 1"}));
}

TEST_F(Direct, TheRewardedInterstitialIsTheLastResortAndAsksForNothing) {
    auto& direct = StartedReady();
    direct.rewardedInterstitial = true;
    direct.ShowRewardBasedVideo();
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 2);
}

TEST_F(Direct, AReadyInterstitialRunsThePanelSequenceOnRealTime) {
    auto& direct = StartedReady();
    direct.interstitials = {2};
    auto panel = GameObject::Create("LoadingAdvertPanel");
    panel->SetActive(false);
    direct.loadingAdvertPanel = panel;
    DirectAdsManager::intersNo = 0;
    engine::Time::SetTimeScale(0);

    direct.ShowInterstitial();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Show: </color> 2"}));
    Step(3 * 64 - 1);  // shown at 2 s; the panel stays for 1 s more
    EXPECT_TRUE(panel->activeSelf());
    Step(1);
    EXPECT_FALSE(panel->activeSelf());
    Step(2 * 64 - 1);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(DirectAdsManager::intersNo, 0);
    Step(1);  // 2 s after the panel went, the shown slot is asked for again
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Request: </color> 2"}));
    EXPECT_EQ(DirectAdsManager::intersNo, 2);
}

TEST_F(Direct, AnEarnedRewardIsLoggedAndDispatchedOnThePendingKind) {
    auto& direct = Started();
    keys::Set(keys::Level, 2);
    auto go = GameObject::Create("GameManager");
    go->AddComponent<game::GameManager>();
    HomeScreen::rewardString = "SkipLevel";
    Forget();
    direct.OnUserEarnedReward("coins", 10);
    EXPECT_EQ(NewLog().front(), "Rewarded ad rewarded the user. Type: coins, amount: 10.");
    EXPECT_TRUE(keys::IsUnlocked(3));
    EXPECT_EQ(HomeScreen::rewardString, "");
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);

    direct.OnUserEarnedReward("Reward", 2.5);
    EXPECT_EQ(NewLog().front(), "Rewarded ad rewarded the user. Type: Reward, amount: 2.5.");
    EXPECT_EQ(keys::GetInt(keys::Reward), 2);
}

TEST_F(Direct, TheStatusLabelShowsTheMessageFromTheNextFrame) {
    auto& direct = Started();
    auto label = GameObject::Create("Status");
    direct.statusText = Ref<engine::Text>(label->AddComponent<engine::Text>());
    direct.PrintStatus("Interstitial ad loaded.");
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad loaded."}));
    EXPECT_EQ(direct.statusText->text, "");
    Step(1);
    EXPECT_EQ(direct.statusText->text, "Interstitial ad loaded.");

    direct.statusText = nullptr;  // the label is optional
    direct.PrintStatus("Interstitial ad closed.");
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad closed."}));
}

TEST_F(Direct, TheAnalyticsWrappersSendTheirParametersInArgumentOrderAtOnce) {
    auto& direct = Started();
    direct.OneParamAnalyticsFunc("LevelComplete", "LevelIndex", "3");
    direct.TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "GamePlay", "ButtonName", "Pause");
    direct.ThreeParamAnalyticsFunc("Three", "c", "3", "a", "1", "b", "2");
    direct.OneParamAnalyticsFunc("LevelComplete", "LevelIndex", "3");  // repeats are not merged
    const auto events = NewEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "LevelComplete");
    EXPECT_EQ(events[0].params, Params({{"LevelIndex", "3"}}));
    EXPECT_EQ(events[1].name, "ButtonPressed");
    EXPECT_EQ(events[1].params, Params({{"ScreenName", "GamePlay"}, {"ButtonName", "Pause"}}));
    EXPECT_EQ(events[2].name, "Three");
    EXPECT_EQ(events[2].params, Params({{"c", "3"}, {"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(events[3].params, events[0].params);
    EXPECT_LT(events[0].stamp.seq, events[1].stamp.seq);
}

}  // namespace
}  // namespace ads
