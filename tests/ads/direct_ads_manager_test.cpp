// The direct-network manager on the network stand-in: its start-up requests, the
// interstitial and rewarded slots with what is shown and requested when some are
// filled and some empty, the rewarded slot asked for again while its ad is on
// screen, the offer video's payout, the notification lines, the status label and
// the analytics wrappers.
#include "ads/direct_ads_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/time/time.h"
#include "engine/ui/tap.h"
#include "engine/ui/text.h"
#include "game/state_keys.h"
#include "sdk/ad_settings.h"
#include "tests/ads/direct_fixture.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;
using sdk::AdFormat;
using testing::kLatencyFrames;
using testing::kShowFrames;
using testing::Params;
using Lines = std::vector<std::string>;

// With no format listed, each start-up load in the tests below ends in "No fill.", and a test
// switches on what it needs through Ads.
const nlohmann::json kNothingFills = nlohmann::json::object();
const nlohmann::json kEverythingFills = {{"interstitial", "fill"}, {"rewarded", "fill"},
                                         {"rewardedinterstitial", "fill"}, {"appopen", "fill"},
                                         {"banner", "fill"}};

// The fill settings go to the base constructor because the engine is built there, so they are in
// force before a manager can send its first request.
class Direct : public testing::DirectWorld {
protected:
    explicit Direct(nlohmann::json fill = kNothingFills) : DirectWorld(std::move(fill)) {}
};

class DirectFilled : public Direct {
protected:
    DirectFilled() : Direct(kEverythingFills) {}
};

// A gameplay controller on level 2, so that "SkipLevel" has a target that unlocks level 3.
void MakeGameManagerOnLevel2() {
    keys::Set(keys::Level, 2);
    GameObject::Create("GameManager")->AddComponent<game::GameManager>();
}

TEST_F(Direct, StartUpRequestsEverySlotInTurnTheAppOpenAdAndStartsAnalytics) {
    keys::Set(keys::Npa, 0);
    auto go = GameObject::Create("AdsManager");
    auto* direct = go->AddComponent<DirectAdsManager>();
    // Adding the component does not run the dependency check yet. The count of 1 at the end of the
    // test shows that the check falls within the two frames stepped in between.
    EXPECT_EQ(sdk::analytics().dependencyChecks(), 0);
    Step(1);
    // The whole first frame is compared, so the order of the requests is fixed as well:
    // interstitial slots 0 to 2, the app open ad, rewarded slots 0 to 2, then the rewarded
    // interstitial.
    EXPECT_EQ(NewLog(), (Lines{
                            "<color=red>Request: </color> 0",
                            "<color=red>Request: </color> 1",
                            "<color=red>Request: </color> 2",
                            "Loading app open ad.",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 0",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 1",
                            "Request Reward",
                            "<color=red>Rewarded Video Request: </color> 2",
                            "Loading the rewarded ad.",
                        }));
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"Direct ads SDK initialized."}));
    EXPECT_TRUE(sdk::direct::DirectAds::iOSAppPauseOnBackground());
    // The static slot numbers stay on the last slot requested. Later tests start from this 2,
    // which is why a show or a request right after start-up goes to slot 2 unless the test resets
    // the number.
    EXPECT_EQ(DirectAdsManager::intersNo, 2);
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 2);
    EXPECT_EQ(DirectAdsManager::rewardInterBasedVideoNo, 0);
    EXPECT_EQ(engine::device().sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(direct->NpaValue, 0);
    EXPECT_EQ(sdk::analytics().dependencyChecks(), 1);
}

TEST_F(Direct, TheAnalyticsCheckSwitchesCollectionOnAndKeepsTheAppOnlyWhenAllIsThere) {
    struct Case {
        sdk::DependencyStatus status;
        const char* app;
        const char* errorLine;  // empty: none
    };
    const Case cases[] = {
        {sdk::DependencyStatus::Available, "[DEFAULT]", ""},
        {sdk::DependencyStatus::UnavailableMissing, "", "Could not resolve all analytics dependencies: UnavailableMissing"},
        {sdk::DependencyStatus::UnavailableOther, "", "Could not resolve all analytics dependencies: UnavailableOther"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sdk::DependencyStatusName(c.status));
        // All rounds share one engine and its analytics, so collection is switched off first.
        // Otherwise the value left on by the previous round would satisfy the check below.
        sdk::analytics().SetCollectionEnabled(false);
        sdk::analytics().dependencyStatus = c.status;
        auto go = GameObject::Create("AdsManager");
        auto* direct = go->AddComponent<DirectAdsManager>();
        // A stamp taken from the journal here marks the start of the round, so the error lines of
        // earlier rounds are not counted again.
        const uint64_t mark = eng().platform().journal.Next().seq;
        Step(2);
        EXPECT_TRUE(sdk::analytics().collectionEnabled());
        EXPECT_EQ(direct->analyticsApp, c.app);
        std::vector<std::string> errors;
        for (const auto& e : eng().platform().log.Since(mark))
            if (e.level == engine::LogLevel::Error && e.text.find("analytics") != std::string::npos) errors.push_back(e.text);
        // The first character of `errorLine` decides what is expected: an empty literal starts
        // with the terminator, which gives an empty list, and other text gives a list of exactly
        // that one line.
        EXPECT_EQ(errors, *c.errorLine ? std::vector<std::string>{c.errorLine} : std::vector<std::string>{});
        engine::Destroy(go.Get());
        Step(1);
    }
}

TEST_F(Direct, UnitsLeftEmptyInTheSceneComeFromTheSettingsAndSceneUnitsWin) {
    auto go = GameObject::Create("AdsManager");
    // The object is inactive while the component is added, so the unit can be set as a scene would
    // set it before start-up code runs. Activation then fills in the empty units at once, with no
    // frame stepped.
    go->SetActive(false);
    auto* direct = go->AddComponent<DirectAdsManager>();
    direct->ANDROID_InterstitialId1 = "scene-unit";
    go->SetActive(true);
    EXPECT_EQ(direct->ANDROID_InterstitialId0, "di-0");
    EXPECT_EQ(direct->ANDROID_InterstitialId1, "scene-unit");
    EXPECT_EQ(direct->ANDROID_RewardedIdMy2, "dr-2");
    EXPECT_EQ(direct->ANDROID_RewardedInterstitialId0, "dri-0");
    EXPECT_EQ(direct->ANDROID_BannerId1, "db-1");
}

// Plain TEST is enough, as only the settings file in the source tree is read and no engine runs.
// The other tests use the fixture's units, so this is the one that notices a slot missing from the
// real file.
TEST(DirectSettings, TheBuildsSettingsFileGivesEverySlotAUnitOfItsOwn) {
    const nlohmann::json settings =
        sdk::ReadAdSettings(std::string(CRADLE_SOURCE_DIR) + "/config/ads.json", nlohmann::json());
    ASSERT_TRUE(settings.contains("direct"));
    const nlohmann::json& units = settings["direct"]["units"];
    std::set<std::string> seen;
    for (const char* slot : {"interstitial0", "interstitial1", "interstitial2", "rewarded0", "rewarded1", "rewarded2",
                             "rewardedInterstitial0", "banner0", "banner1", "banner2"}) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(units.contains(slot));
        ASSERT_TRUE(units[slot].is_string());
        const std::string unit = units[slot].get<std::string>();
        EXPECT_FALSE(unit.empty());
        // insert returns false in `second` when the unit is already in the set, so two slots
        // sharing a unit fail here under the name of the later slot.
        EXPECT_TRUE(seen.insert(unit).second) << "each slot loads its own unit";
    }
}

// No consent value is stored before the start, so the manager has to fall back to 1.
TEST_F(Direct, ConsentDefaultsToNonPersonalised) {
    EXPECT_EQ(Start().NpaValue, 1);
}

// Start leaves the initialised line still to come, so it heads the list after Forget. The failures
// then arrive in the order in which the requests were sent.
TEST_F(Direct, EveryLoadFailureWritesItsLineAndIsNotRetried) {
    Start();
    Forget();
    Step(kLatencyFrames);
    const Lines failures = NewLog();
    EXPECT_EQ(failures, (Lines{
                            "Direct ads SDK initialized.",
                            "Interstitial ad failed to load with error: No fill.",
                            "Interstitial ad failed to load with error: No fill.",
                            "Interstitial ad failed to load with error: No fill.",
                            "App open ad failed to load an ad with error : No fill.",
                            "Rewarded ad failed to load with error: No fill.",
                            "Rewarded ad failed to load with error: No fill.",
                            "Rewarded ad failed to load with error: No fill.",
                            "Rewarded intersitial ad failed to load with error: No fill.",
                        }));
    // Ten more latencies pass in silence. A retry would have failed again within that time and
    // written another line.
    Step(10 * kLatencyFrames);
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(Direct, RightAfterStartUpAnInterstitialRequestFillsSlotTwo) {
    auto& direct = Settled();
    auto panel = GameObject::Create("LoadingAdvertPanel");
    panel->SetActive(false);
    direct.loadingAdvertPanel = panel;
    // Filling is switched on only after the start-up loads have failed, so all slots are still
    // empty and just a new request can succeed.
    Ads(AdFormat::Interstitial, "fill");

    direct.ShowInterstitial();
    // The slot number is still 2 and that slot is empty, so the call turns into a request for it.
    // The loading panel stays hidden because there is nothing to show.
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Request: </color> 2"}));
    EXPECT_FALSE(panel->activeSelf());
    Step(kLatencyFrames);
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad loaded."}));
    EXPECT_FALSE(direct.interstitial[0]);
    EXPECT_FALSE(direct.interstitial[1]);
    ASSERT_TRUE(direct.interstitial[2]);
    EXPECT_EQ(direct.interstitial[2]->unit(), "di-2");
    // The ad that has just loaded is kept for a later call. It does not go on screen by itself.
    EXPECT_TRUE(NewShown().empty());
}

TEST_F(Direct, ASlotNumberOutOfRangeRequestsNothing) {
    auto& direct = Settled();
    // The valid slots are 0 to 2, so -1 and 3 are the nearest values outside on either side. An
    // unchecked index would read beyond the arrays of units and ads.
    for (int bad : {-1, 3}) {
        DirectAdsManager::intersNo = bad;
        DirectAdsManager::rewardBasedVideoNo = bad;
        DirectAdsManager::rewardInterBasedVideoNo = bad;
        DirectAdsManager::bannerNo = bad;
        direct.RequestInterstitial(false);
        direct.RequestRewardedVideo();
        direct.RequestRewardedInterstitialVideo();
        direct.RequestBanner();
    }
    // Loads answer only after the latency, so the wait gives a request that slipped through time
    // to write its line.
    Step(kLatencyFrames);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_FALSE(direct.bannerView[0] || direct.bannerView[1] || direct.bannerView[2]);
}

TEST_F(Direct, WithNothingRewardedReadyNewOnesAreRequestedAndNothingIsPaid) {
    auto& direct = Settled();
    HomeScreen::rewardString = "SkipLevel";
    direct.ShowRewardBasedVideo();
    // The first line belongs to the rewarded interstitial, the other two to the rewarded slot that
    // the number still points to. Both kinds are asked for, so a later attempt can find an ad.
    EXPECT_EQ(NewLog(), (Lines{"Loading the rewarded ad.", "Request Reward",
                               "<color=red>Rewarded Video Request: </color> 2"}));
    // The wait covers a load and a full display, so an ad that loaded and then started by itself
    // would be seen here. The pending kind must survive for the next attempt.
    Step(kLatencyFrames + kShowFrames);
    EXPECT_TRUE(NewShown().empty());
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
    EXPECT_EQ(keys::GetInt(keys::Reward), 0);
}

TEST_F(DirectFilled, OfflineRewardedRequestsDoNothingEvenWithAdsReady) {
    auto& direct = Settled();
    ASSERT_TRUE(direct.rewardedAd[0] && direct.rewardedInterstitialAd0);
    engine::device().SetOnline(false);
    HomeScreen::rewardString = "SkipLevel";
    direct.ShowRewardBasedVideo();
    direct.WatchAd();
    Step(kLatencyFrames + kShowFrames);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_TRUE(NewShown().empty());
    // The number has not moved from its start-up value, so neither call got as far as picking a
    // slot.
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 2);
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
    EXPECT_EQ(keys::GetInt(keys::Reward), 0);

    engine::device().SetOnline(true);  // the same ads serve once the device is back online
    direct.ShowRewardBasedVideo();
    EXPECT_EQ(NewShownText(), (Lines{"show dr-0"}));
}

TEST_F(DirectFilled, TheFirstReadyRewardedSlotIsShownAndAskedForAgainAtOnce) {
    auto& direct = Settled();
    // Slot 0 now holds an ad that is no longer ready, so the search has to test readiness and not
    // just whether the slot is occupied. Slot 1 is the first that passes.
    Ads(AdFormat::Rewarded, "expire", "dr-0");
    direct.ShowRewardBasedVideo();
    EXPECT_EQ(DirectAdsManager::rewardBasedVideoNo, 1);
    EXPECT_EQ(NewLog(), (Lines{"Request Reward", "<color=red>Rewarded Video Request: </color> 1",
                               "<color=red>Rewarded Video Show: </color> 1"}));
    EXPECT_EQ(NewShownText(), (Lines{"show dr-1"}));
}

// The rewarded slot is requested again the moment its ad goes on screen, and the
// new ad loads while the first is still up: the first stays on screen, pays its
// reward, closes, and only then is released.
TEST_F(DirectFilled, TheRewardedSlotRequestedAgainDuringDisplayStillPays) {
    auto& direct = Settled();
    MakeGameManagerOnLevel2();
    HomeScreen::rewardString = "SkipLevel";
    // This reference keeps the first ad within reach after the slot has let go of it. Without it
    // the test could not follow that ad to its end.
    const auto shown = direct.rewardedAd[0];
    ASSERT_TRUE(shown);
    Forget();

    direct.ShowRewardBasedVideo();
    EXPECT_FALSE(direct.rewardedAd[0]);
    Step(kLatencyFrames);
    // The last line is the replacement finishing its load. It comes while the first ad is still
    // up, because the latency is shorter than the display time.
    EXPECT_EQ(NewLog(), (Lines{"Request Reward", "<color=red>Rewarded Video Request: </color> 0",
                               "<color=red>Rewarded Video Show: </color> 0", "Rewarded ad opening.",
                               "Rewarded ad recorded an impression.",
                               "Rewarded ad received a paid event. (currency: USD, value: 8000",
                               "Rewarded ad loaded."}));
    ASSERT_TRUE(direct.rewardedAd[0]);
    EXPECT_NE(direct.rewardedAd[0], shown);
    EXPECT_TRUE(shown->onScreen());
    EXPECT_EQ(keys::GetInt(keys::Reward), 0);

    // Together with the latency already stepped this makes exactly kShowFrames since the show, the
    // moment the first ad ends.
    Step(kShowFrames - kLatencyFrames);
    const Lines end = NewLog();
    // The size is unsigned, so fewer than three lines would wrap the subtraction below round to a
    // huge index. The lines are checked from both ends because paying the reward may write others
    // in between.
    ASSERT_GE(end.size(), 3u);
    EXPECT_EQ(end[0], "Rewarded ad rewarded the user. Type: Reward, amount: 1.");
    EXPECT_EQ(end[end.size() - 3], "Rewarded ad closed.");
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
    EXPECT_TRUE(keys::IsUnlocked(3));
    EXPECT_EQ(HomeScreen::rewardString, "");
    EXPECT_EQ(NewShownText(), (Lines{"show dr-0", "hide dr-0"}));
    // Once closed, the old ad is released although this test still holds a reference to it, so the
    // release is an explicit step and not the end of the last reference.
    EXPECT_TRUE(shown->destroyed());
}

// In the desktop game the player closes the test ad: a rewarded video skipped
// during its countdown pays nothing and leaves the kind pending; one watched to its
// end pays once; either way the slot is asked for again when it closes.
struct PlayerCloseCase {
    const char* name;
    int closeAfterFrames;
    int rewards;
    const char* pendingAfter;
    friend void PrintTo(const PlayerCloseCase& c, std::ostream* os) { *os << c.name; }
};

class DirectPlayerCloses : public DirectFilled, public ::testing::WithParamInterface<PlayerCloseCase> {};

TEST_P(DirectPlayerCloses, TheRewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    // From here on an ad stays up until its close button is tapped, so the frames stepped before
    // the tap decide whether it was watched.
    sdk::adWorld().SetCloseByPlayer(true);
    auto& direct = Settled();
    MakeGameManagerOnLevel2();
    HomeScreen::rewardString = "SkipLevel";
    direct.ShowRewardBasedVideo();
    Step(GetParam().closeAfterFrames);
    // Even the case that runs past the countdown has no reward yet: the payout waits for the ad to
    // close.
    EXPECT_EQ(keys::GetInt(keys::Reward), 0) << "nothing before the player closes it";
    GameObject* close = eng().FindObject("TestAdOverlay/CloseButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(engine::TapObject(*close));
    Step(2);
    EXPECT_EQ(keys::GetInt(keys::Reward), GetParam().rewards);
    EXPECT_EQ(keys::IsUnlocked(3), GetParam().rewards == 1);
    EXPECT_EQ(HomeScreen::rewardString, GetParam().pendingAfter);
    EXPECT_EQ(NewShownText(), (Lines{"show dr-0", "hide dr-0"}));
    EXPECT_EQ(eng().FindObject("TestAdOverlay"), nullptr);
    // Three more display times pass with the overlay gone, so a second payout from a leftover
    // timer would show up in the count.
    Step(kShowFrames * 3);
    EXPECT_EQ(keys::GetInt(keys::Reward), GetParam().rewards) << "paid at most once";
}

// The skipped case closes halfway through the display time, pays 0 and keeps "SkipLevel" pending.
// The watched case closes one frame after the countdown, pays 1 and leaves no kind pending.
INSTANTIATE_TEST_SUITE_P(Cases, DirectPlayerCloses,
                         ::testing::Values(PlayerCloseCase{"Skipped", kShowFrames / 2, 0, "SkipLevel"},
                                           PlayerCloseCase{"Watched", kShowFrames + 1, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Direct, TheRewardedInterstitialPaysWhenTheRewardedSlotsAreEmpty) {
    // This comes before the start-up requests, unlike in the tests that fill a slot later, so the
    // first loads already leave the rewarded interstitial ready and the three rewarded slots
    // empty.
    Ads(AdFormat::RewardedInterstitial, "fill");
    auto& direct = Settled();
    MakeGameManagerOnLevel2();
    HomeScreen::rewardString = "SkipLevel";
    Forget();

    direct.ShowRewardBasedVideo();
    EXPECT_EQ(NewShownText(), (Lines{"show dri-0"}));
    EXPECT_TRUE(NewLog().empty());  // nothing is requested on this path
    // One frame before the end nothing is unlocked. The next frame brings the reward, the close
    // and the new request together.
    Step(kShowFrames - 1);
    EXPECT_FALSE(keys::IsUnlocked(3));
    Step(1);
    // The reward line is the same as for a rewarded video, and it comes before the close. The
    // replacement is requested only after the close, whereas a rewarded slot is asked for again as
    // its ad goes up.
    EXPECT_EQ(NewLog(), (Lines{"Rewarded intersitial ad opening.", "Rewarded intersitial ad recorded an impression.",
                               "Rewarded intersitial ad received a paid event. (currency: USD, value: 6000",
                               "Rewarded ad rewarded the user. Type: Reward, amount: 1.",
                               "Rewarded intersitial ad closed.", "Loading the rewarded ad."}));
    EXPECT_TRUE(keys::IsUnlocked(3));
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
    EXPECT_EQ(NewShownText(), (Lines{"hide dri-0"}));
    const auto events = NewEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "RewardedAdCalls");
}

TEST_F(DirectFilled, AVideoFromTheOfferPaysItsCoinsCountsAndLeavesThePendingKind) {
    auto& direct = Settled();
    MakeGameManagerOnLevel2();
    keys::Set(keys::Coins, 40);
    direct.rewardCoinsOnAd = 300;
    HomeScreen::rewardString = "SkipLevel";
    Forget();

    // An ad opened from the offer pays coins in place of the pending kind: 40 + 300 = 340, level 3
    // stays locked and "SkipLevel" is left for a later video.
    direct.WatchAd();
    EXPECT_EQ(NewShownText(), (Lines{"show dr-0"}));
    Step(kShowFrames);
    EXPECT_EQ(keys::GetInt(keys::Coins), 340);
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
    EXPECT_FALSE(keys::IsUnlocked(3));
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
    const auto events = NewEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "RewardedAdCalls");
    // The second parameter carries the updated reward count, here 1. The comparison is exact, so
    // both keys must match the manager's spelling letter for letter.
    EXPECT_EQ(events[0].params, Params({{"Mode", "Rewarded"}, {"RewardAdCounetr", "1"}}));
}

TEST_F(Direct, SlotsZeroAndOneEmptyAndTwoLoadedShowTwoThroughThePanelSequenceOnRealTime) {
    Ads(AdFormat::Interstitial, "fill", "di-2");
    auto& direct = Settled();
    ASSERT_TRUE(direct.interstitial[2]);
    ASSERT_FALSE(direct.interstitial[0] || direct.interstitial[1]);
    auto panel = GameObject::Create("LoadingAdvertPanel");
    panel->SetActive(false);
    direct.loadingAdvertPanel = panel;
    // Start-up left the number at 2. Setting it to 0 makes the search pass two empty slots before
    // it finds the loaded one.
    DirectAdsManager::intersNo = 0;
    // With the time scale at 0 scaled time stands still, so the sequence can only get to its end
    // if its waits count real time.
    engine::Time::SetTimeScale(0);

    direct.ShowInterstitial();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Show: </color> 2"}));
    // Each frame is 1/64 s, so 127 frames are just short of 2 s and the 128th completes the wait.
    // The steps below test the other waits in the same way, one frame before the end and then on
    // it.
    Step(2 * 64 - 1);
    EXPECT_TRUE(NewShown().empty());
    Step(1);  // shown at 2 s
    EXPECT_EQ(NewShownText(), (Lines{"show di-2"}));
    Step(64 - 1);  // the panel stays for 1 s more
    EXPECT_TRUE(panel->activeSelf());
    Step(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad opening.", "Interstitial ad recorded an impression.",
                               "Interstitial ad received a paid event. (currency: USD, value: 2500",
                               "Interstitial ad closed."}));
    EXPECT_EQ(NewShownText(), (Lines{"hide di-2"}));
    // Counted from the call, the ad shows at frame 128, the panel goes at 192 and the new request
    // falls on frame 320.
    Step(2 * 64 - 1);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(DirectAdsManager::intersNo, 0);
    Step(1);  // 2 s after the panel went, the shown slot is asked for again
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Request: </color> 2"}));
    EXPECT_EQ(DirectAdsManager::intersNo, 2);
    Step(kLatencyFrames);
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad loaded."}));
}

// Both controllers can fall back within the 2 s wait: the two show routines take
// the same ready slot, and the second show fails while the first ad is up. That
// ad stays on screen through its slot's new request until the player closes it.
TEST_F(DirectFilled, ASecondShowOfTheInterstitialOnScreenLeavesItUpUntilItCloses) {
    sdk::adWorld().SetCloseByPlayer(true);
    auto& direct = Settled();
    const auto first = direct.interstitial[0];
    ASSERT_TRUE(first);
    direct.ShowInterstitial();
    // Half a second later the first routine is still in its 2 s wait and slot 0 is still ready, so
    // the second call picks the same ad.
    Step(32);
    direct.ShowInterstitial();
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Show: </color> 0", "<color=red>Show: </color> 0"}));
    // The first routine shows at frame 128 and the second, started at frame 32, at 160. This step
    // ends at frame 162, past both.
    Step(2 * 64 + 2);  // both routines have shown
    const Lines shownLog = NewLog();
    EXPECT_NE(std::find(shownLog.begin(), shownLog.end(),
                        "Interstitial ad failed to show with error: The ad has already been shown."),
              shownLog.end());
    // The new requests fall at frames 320 and 352, and this step ends at 418. Replacing the slot's
    // ad must neither hide the one on screen nor report it as closed.
    Step(4 * 64);  // past the routines' new requests of slot 0 (3 s after each show)
    EXPECT_EQ(NewShownText(), (Lines{"show di-0"}));
    EXPECT_TRUE(first->onScreen());
    EXPECT_EQ(direct.OnAdClosedEvent.invoked, 0);

    GameObject* close = eng().FindObject("TestAdOverlay/CloseButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(engine::TapObject(*close));
    Step(2);
    const Lines closeLog = NewLog();
    EXPECT_NE(std::find(closeLog.begin(), closeLog.end(), "Interstitial ad closed."), closeLog.end());
    EXPECT_EQ(direct.OnAdClosedEvent.invoked, 1);
    EXPECT_EQ(NewShownText(), (Lines{"hide di-0"}));
    EXPECT_TRUE(first->destroyed());  // its slot holds a newer ad, so the closed one is let go
    EXPECT_NE(direct.interstitial[0], first);
}

TEST_F(DirectFilled, TheInterstitialNotificationsRunTheActionLists) {
    auto& direct = Settled();
    direct.ShowInterstitial();
    // One frame past the 2 s wait the ad is open but has not run its time, so only the opening
    // list has been invoked.
    Step(2 * 64 + 1);
    EXPECT_EQ(direct.OnAdOpeningEvent.invoked, 1);
    EXPECT_EQ(direct.OnAdClosedEvent.invoked, 0);
    Step(kShowFrames);
    EXPECT_EQ(direct.OnAdClosedEvent.invoked, 1);
}

TEST_F(DirectFilled, EveryRequestCarriesTheConsentReadAtStart) {
    for (int npa : {0, 1}) {
        SCOPED_TRACE(npa);
        DirectWorld::ClearDirectStatics();
        testing::ClearAdStatics();
        // Each pass has an engine of its own, so the manager goes through a complete start with
        // the consent value stored before it exists. Changing the value under a running manager
        // would not test what is read at start.
        engine::Engine inner(testing::DirectConfig(kEverythingFills));
        keys::Set(keys::Npa, npa);
        auto* direct = GameObject::Create("AdsManager")->AddComponent<DirectAdsManager>();
        for (int i = 0; i < 1 + kLatencyFrames; ++i) inner.Frame(testing::kDt);
        direct->ShowRewardBasedVideo();
        direct->RequestBanner();
        for (int i = 0; i < 1 + kLatencyFrames; ++i) inner.Frame(testing::kDt);
        direct->ShowInterstitial();
        // Three seconds cover the interstitial's 2 s wait before it goes on screen.
        for (int i = 0; i < 3 * 64; ++i) inner.Frame(testing::kDt);
        const auto shown = sdk::adWorld().ShownSince(0);
        // A rewarded ad, a banner and an interstitial are expected at least. Without this check
        // the loop below would pass on an empty list.
        ASSERT_GE(shown.size(), 3u);
        for (const auto& e : shown) EXPECT_EQ(e.npa, npa) << e.unit;
        // The static instance pointers are cleared while the inner engine is still alive, because
        // its objects go with it at the end of the pass.
        testing::ClearAdStatics();
    }
}

TEST_F(Direct, AnEarnedRewardIsLoggedAndDispatchedOnThePendingKind) {
    auto& direct = Settled();
    MakeGameManagerOnLevel2();
    HomeScreen::rewardString = "SkipLevel";
    Forget();
    // The handler is called directly, with no ad involved, so only the log line and the payout for
    // the pending kind are under test.
    direct.OnUserEarnedReward("coins", 10);
    EXPECT_EQ(NewLog().front(), "Rewarded ad rewarded the user. Type: coins, amount: 10.");
    EXPECT_TRUE(keys::IsUnlocked(3));
    EXPECT_EQ(HomeScreen::rewardString, "");
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);

    // No kind is pending any more, yet the reward still counts, from 1 to 2. The amount is printed
    // as 2.5, while the whole 10 above has no decimals.
    direct.OnUserEarnedReward("Reward", 2.5);
    EXPECT_EQ(NewLog().front(), "Rewarded ad rewarded the user. Type: Reward, amount: 2.5.");
    EXPECT_EQ(keys::GetInt(keys::Reward), 2);
}

TEST_F(Direct, TheStatusLabelShowsTheMessageFromTheNextFrame) {
    auto& direct = Settled();
    auto label = GameObject::Create("Status");
    direct.statusText = Ref<engine::Text>(label->AddComponent<engine::Text>());
    direct.PrintStatus("Interstitial ad loaded.");
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad loaded."}));
    // The log line is written inside the call, but the label changes only when the next frame
    // runs.
    EXPECT_EQ(direct.statusText->text, "");
    Step(1);
    EXPECT_EQ(direct.statusText->text, "Interstitial ad loaded.");

    // With no label set, the message must still reach the log and the deferred update must cope
    // with the null reference.
    direct.statusText = nullptr;  // the label is optional
    direct.PrintStatus("Interstitial ad closed.");
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"Interstitial ad closed."}));
}

TEST_F(Direct, TheAnalyticsWrappersSendTheirParametersInArgumentOrderAtOnce) {
    auto& direct = Settled();
    direct.OneParamAnalyticsFunc("LevelComplete", "LevelIndex", "3");
    direct.TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "GamePlay", "ButtonName", "Pause");
    // The keys are given as c, a, b, so a container that sorts by key would hand them back in
    // another order and fail the comparison.
    direct.ThreeParamAnalyticsFunc("Three", "c", "3", "a", "1", "b", "2");
    direct.OneParamAnalyticsFunc("LevelComplete", "LevelIndex", "3");  // repeats are not merged
    // No frame is stepped between the calls and this read, so an event that waited for the next
    // frame would be missing from the four.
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
