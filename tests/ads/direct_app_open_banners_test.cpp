// The direct manager's app-open ad (its 4-hour validity, the once-per-run start-up
// step, the banner requested instead of it and after it), its rotating banner
// slots and their visibility operations, the offer panel and the more-games link.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/direct_ads_manager.h"
#include "engine/ui/text.h"
#include "game/state_keys.h"
#include "tests/ads/direct_fixture.h"

namespace ads {
namespace {

using engine::GameObject;
using engine::Ref;
using sdk::AdFormat;
using testing::kLatencyFrames;
using testing::kShowFrames;
using Lines = std::vector<std::string>;

// Both formats fill by default, so a test that needs another outcome overrides it through Ads(),
// before Settled() to affect the start-up load or after it to affect an ad already held.
class DirectAppOpen : public testing::DirectWorld {
protected:
    DirectAppOpen() : DirectWorld({{"appopen", "fill"}, {"banner", "fill"}}) {}

    // Error-level lines since the last call.
    Lines NewErrors() {
        Lines out;
        // The range is evaluated once, so moving the cursor inside the loop is harmless. The
        // cursor moves past lines of other levels too, so the next call starts after everything
        // read here.
        for (const auto& e : eng().platform().log.Since(errorsSeen_)) {
            errorsSeen_ = e.stamp.seq;
            if (e.level == engine::LogLevel::Error) out.push_back(e.text);
        }
        return out;
    }
    // Jumps the clock without running a frame, so an ad can age by hours while nothing else in the
    // world moves.
    void AdvanceClock(double seconds) { engine::clock().Set(engine::clock().Now().AddSeconds(seconds)); }

private:
    uint64_t errorsSeen_ = 0;
};

TEST_F(DirectAppOpen, TheAppOpenAdLoadsAtStartWithItsResponseAndIsValidForFourHours) {
    auto& direct = Start();
    // Read before the latency frames run, so the expected gap below is the 14400 s validity plus
    // about 0.5 s that passes until the load completes: validity counts from the completed load,
    // not from the request.
    const auto loadedAt = engine::clock().Now();
    Step(kLatencyFrames);
    ASSERT_TRUE(direct._appOpenAd);
    EXPECT_EQ(direct._appOpenAd->unit(), sdk::direct::kTestAppOpenUnit);
    const Lines log = NewLog();
    // Searched for rather than compared as a whole log, because start-up may write other lines
    // too. The response text is taken from the ad itself, so the test does not depend on its
    // wording.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "App open ad loaded with response : " + direct._appOpenAd->GetResponseInfo().ToString()),
              log.end());
    EXPECT_NEAR(direct._expireTime.SecondsSince(loadedAt), 4 * 3600 + 0.5, 0.05);
}

// One age of the loaded ad and whether ShowAd should still show it. GoogleTest picks up PrintTo to
// describe the case in its output.
struct AgeCase {
    double secondsAfterLoad;
    bool shown;
    friend void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.secondsAfterLoad << " s after the load"; }
};

class AppOpenAge : public DirectAppOpen, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AppOpenAge, ShowAdShowsTheAdWhileYoungerThanFourHoursElseRequestsABanner) {
    auto& direct = Settled();
    // Drops errors logged during start-up, so the comparison below sees just those from ShowAd.
    NewErrors();
    AdvanceClock(GetParam().secondsAfterLoad);
    direct.ShowAd();
    if (GetParam().shown) {
        EXPECT_EQ(NewLog(), (Lines{"Showing app open ad."}));
        EXPECT_EQ(NewShownText(), (Lines{"show " + std::string(sdk::direct::kTestAppOpenUnit)}));
        // While the app-open ad is being shown no banner is requested; that waits until the ad
        // closes.
        EXPECT_FALSE(direct.bannerView[0]);
    } else {
        EXPECT_EQ(NewErrors(), (Lines{"App open ad is not ready yet."}));
        // The view exists as soon as ShowAd returns, before any frame runs. The banner itself
        // appears after the load latency, hence the Step before the shown text is read.
        ASSERT_TRUE(direct.bannerView[0]);
        EXPECT_EQ(direct.bannerView[0]->unit(), "db-0");
        Step(kLatencyFrames);
        EXPECT_EQ(NewShownText(), (Lines{"show db-0"}));
    }
}

// The boundary is exclusive: 14400 s is already too old. The 14398 s case keeps a 2 s margin
// because frames run by Settled() may have aged the ad slightly before the clock jumps.
INSTANTIATE_TEST_SUITE_P(Ages, AppOpenAge,
                         ::testing::Values(AgeCase{0, true}, AgeCase{4 * 3600 - 2, true}, AgeCase{4 * 3600, false},
                                           AgeCase{5 * 3600, false}));

TEST_F(DirectAppOpen, WithoutAnAppOpenAdShowAdRequestsABanner) {
    // Must come before Settled(), so that the load made at start-up is the one that gets no fill
    // and the manager is left without an ad.
    Ads(AdFormat::AppOpen, "nofill");
    auto& direct = Settled();
    NewErrors();
    direct.ShowAd();
    EXPECT_EQ(NewErrors(), (Lines{"App open ad is not ready yet."}));
    EXPECT_TRUE(direct.bannerView[0]);
}

// The second call arrives while the first show is still pending and the third after the ad has
// closed. Neither may show an ad again: the static openAdCounter stays at 1 after the repeat, and
// the shown text holds a single show and hide pair.
TEST_F(DirectAppOpen, TheStartUpStepShowsTheAppOpenAdOncePerRun) {
    auto& direct = Settled();
    direct.BannerRequest_AppOpenShow();
    direct.BannerRequest_AppOpenShow();
    EXPECT_EQ(NewLog(), (Lines{"Showing app open ad."}));
    EXPECT_EQ(DirectAdsManager::openAdCounter, 1);
    Step(kShowFrames);
    direct.BannerRequest_AppOpenShow();
    EXPECT_EQ(NewShownText(), (Lines{"show " + std::string(sdk::direct::kTestAppOpenUnit),
                                     "hide " + std::string(sdk::direct::kTestAppOpenUnit)}));
}

TEST_F(DirectAppOpen, AClosedAppOpenAdRequestsABannerAndLoadsTheNextAd) {
    auto& direct = Settled();
    // Keeps its own handle to the first ad, so its destruction can be checked after the manager
    // has replaced it.
    const auto first = direct._appOpenAd;
    direct.ShowAd();
    Step(kShowFrames);
    const Lines log = NewLog();
    // The last three lines pin the order on closing: the old ad is destroyed before the next load
    // starts. The subtraction needs at least three lines in the log.
    const Lines tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (Lines{"App open ad full screen content closed.", "Destroying app open ad.", "Loading app open ad."}));
    EXPECT_TRUE(first->destroyed());
    // The banner is requested on closing, without waiting for the next app-open ad to load.
    ASSERT_TRUE(direct.bannerView[0]);
    Step(kLatencyFrames);
    ASSERT_TRUE(direct._appOpenAd);
    EXPECT_NE(direct._appOpenAd, first);
    EXPECT_TRUE(direct._appOpenAd->CanShowAd());
}

TEST_F(DirectAppOpen, ShowAdOnAnExpiredAdRequestsABanner) {
    auto& direct = Settled();
    // Set after Settled(), so it acts on an ad that has already loaded. The clock is not advanced
    // here, so it is the ad's own state and not the four-hour limit that makes ShowAd refuse it.
    Ads(AdFormat::AppOpen, "expire");
    NewErrors();
    direct.ShowAd();
    EXPECT_EQ(NewErrors(), (Lines{"App open ad is not ready yet."}));
    EXPECT_TRUE(direct.bannerView[0]);
}

// The app-open ad's notifications write their lines; one that fails to open writes
// an error line and asks for neither a banner nor a new app-open ad.
TEST_F(DirectAppOpen, TheAppOpenNotificationLinesAndAFailureToOpenThatRequestsNoBanner) {
    auto& direct = Settled();
    NewErrors();
    direct.ShowAd();
    // A single frame is enough to deliver the opened, impression and paid notices, in that order.
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"Showing app open ad.", "App open ad full screen content opened.",
                               "App open ad recorded an impression.", "App open ad paid 4000 USD."}));
    Inject(AdFormat::AppOpen, sdk::AdNotice::Clicked);
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"App open ad was clicked."}));
    NewErrors();
    // Sent while the ad is up, so the failure takes the place of the normal close, which would
    // have requested a banner and a new load.
    Inject(AdFormat::AppOpen, sdk::AdNotice::DisplayFailed);
    Step(1);
    EXPECT_EQ(NewErrors(), (Lines{"App open ad failed to open full screen content with error : The ad failed to show."}));
    // Waits out a whole show plus a load, so that a late banner request or reload would have
    // happened by now. The three slots are checked because a banner could sit in any of them.
    Step(kShowFrames + kLatencyFrames);
    EXPECT_FALSE(direct.bannerView[0] || direct.bannerView[1] || direct.bannerView[2]);
    const Lines after = NewLog();
    EXPECT_EQ(std::find(after.begin(), after.end(), "Loading app open ad."), after.end());
}

// --- Banners ------------------------------------------------------------------------

class DirectBanners : public testing::DirectWorld {
protected:
    // Banner requests fail unless a test overrides them, which drives the rotation from slot to
    // slot.
    DirectBanners() : DirectWorld({{"banner", "nofill"}}) {}
};

// A failed load advances bannerNo, wrapping after slot 2, and requests that slot at once. Starting
// from slot 0, the failures leave it at 1, then 2, then 0, one per load latency.
TEST_F(DirectBanners, ThreeFailuresInARowRequestSlotsOneTwoAndZero) {
    auto& direct = Settled();
    auto back = GameObject::Create("BannerBack");
    direct.bannerBack = back;
    direct.RequestBanner();
    // Held so that the replaced view can still be examined once the rotation returns to slot 0.
    const auto firstView = direct.bannerView[0];
    ASSERT_TRUE(firstView);
    std::vector<int> requested;
    for (int i = 0; i < 3; ++i) {
        Step(kLatencyFrames);
        requested.push_back(DirectAdsManager::bannerNo);
        // A newly created object is active, so the first pass proves that a failed load hides the
        // backing, and the later ones that it stays hidden through the retries.
        EXPECT_FALSE(back->activeSelf());
    }
    EXPECT_EQ(requested, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(direct.bannerView[1]->unit(), "db-1");  // a failed slot keeps its view
    EXPECT_EQ(direct.bannerView[2]->unit(), "db-2");
    EXPECT_NE(direct.bannerView[0], firstView);  // slot 0's view was made again
    EXPECT_TRUE(firstView->destroyed());
    EXPECT_EQ(direct.OnAdFailedToLoadEvent.invoked, 3);
    const Lines log = NewLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Banner ad failed to load with error: No fill."), 3);

    Ads(AdFormat::Banner, "fill", "db-0");  // the retry already under way keeps its no-fill
    Step(kLatencyFrames);
    EXPECT_EQ(DirectAdsManager::bannerNo, 1);
    Step(kLatencyFrames);
    EXPECT_EQ(DirectAdsManager::bannerNo, 2);
    // The first latency lets slot 2 fail and wraps to slot 0; the second lets slot 0 load. Success
    // does not advance bannerNo, so it stays at 0.
    Step(2 * kLatencyFrames);
    EXPECT_EQ(DirectAdsManager::bannerNo, 0);  // slot 0 comes up again and now loads
    EXPECT_TRUE(back->activeSelf());
    EXPECT_EQ(direct.OnAdLoadedEvent.invoked, 1);
    EXPECT_EQ(NewShownText(), (Lines{"show db-0"}));
}

// A banner size setting and the width and height the shown banner must report for it.
struct SizeCase {
    BannerAdSizes size;
    int width, height;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }
};

class BannerSizes : public testing::DirectWorld, public ::testing::WithParamInterface<SizeCase> {
protected:
    BannerSizes() : DirectWorld({{"banner", "fill"}}) {}
};

TEST_P(BannerSizes, EachSizeRequestsItsNetworkSize) {
    auto& direct = Settled();
    // Size and position are set before RequestBanner, which creates the view from them.
    direct.bannerAdsize = GetParam().size;
    direct.bannerAdPosition = sdk::direct::AdPosition::Top;
    direct.RequestBanner();
    Step(kLatencyFrames);
    const auto shown = NewShown();
    ASSERT_EQ(shown.size(), 1u);
    // The size is optional in the record, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(shown[0].size);
    EXPECT_EQ(shown[0].size->width, GetParam().width);
    EXPECT_EQ(shown[0].size->height, GetParam().height);
    EXPECT_EQ(shown[0].format, AdFormat::Banner);
    EXPECT_EQ(direct.bannerView[0]->position(), sdk::direct::AdPosition::Top);
}

// The first five rows repeat the numbers in their enumerator names. SmartBanner has none in its
// name, so its row pins the 1280x50 it resolves to in this test world.
INSTANTIATE_TEST_SUITE_P(All, BannerSizes,
                         ::testing::Values(SizeCase{BannerAdSizes::StandardBanner_320x50, 320, 50},
                                           SizeCase{BannerAdSizes::LargeBanner_320x100, 320, 100},
                                           SizeCase{BannerAdSizes::IABMediumRectangle_300x250, 300, 250},
                                           SizeCase{BannerAdSizes::IABBanner_468x60, 468, 60},
                                           SizeCase{BannerAdSizes::Leaderboard_728x90, 728, 90},
                                           SizeCase{BannerAdSizes::SmartBanner, 1280, 50}));

class DirectFilledBanners : public testing::DirectWorld {
protected:
    // Rewarded ads fill as well, because the test-unit test also requests one.
    DirectFilledBanners() : DirectWorld({{"banner", "fill"}, {"rewarded", "fill"}}) {}
};

TEST_F(DirectFilledBanners, ALoadedBannerWritesItsLinesAndShowsItsBacking) {
    auto& direct = Settled();
    auto back = GameObject::Create("BannerBack");
    // New objects start active, so it is switched off first; otherwise the final check would pass
    // even if the load never touched it.
    back->SetActive(false);
    direct.bannerBack = back;
    direct.RequestBanner();
    Step(kLatencyFrames);
    EXPECT_EQ(NewLog(), (Lines{"Banner ad loaded.", "Banner ad recorded an impression.",
                               "Banner ad received a paid event. (currency: USD, value: 300"}));
    EXPECT_TRUE(back->activeSelf());
}

TEST_F(DirectFilledBanners, ABannersClickAndCloseWriteTheirLinesAndTheCloseHidesItsBacking) {
    auto& direct = Settled();
    auto back = GameObject::Create("BannerBack");
    direct.bannerBack = back;
    direct.RequestBanner();
    Step(kLatencyFrames);
    ASSERT_TRUE(back->activeSelf());
    // Discards the lines written by the load, leaving just those from the two notices below.
    Forget();
    // Both notices are delivered in the next frame in the order they were injected. The close is
    // what raises OnAdClosedEvent.
    Inject(AdFormat::Banner, sdk::AdNotice::Clicked);
    Inject(AdFormat::Banner, sdk::AdNotice::Hidden);
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"Banner ad recorded a click.", "Banner ad closed."}));
    EXPECT_EQ(direct.OnAdClosedEvent.invoked, 1);
    EXPECT_FALSE(back->activeSelf());
}

TEST_F(DirectFilledBanners, TheVisibilityOperationsActOnTheFirstSlotHoldingAView) {
    auto& direct = Settled();
    auto back = GameObject::Create("BannerBack");
    direct.bannerBack = back;

    direct.ShowBannerAd();  // no view anywhere: nothing happens
    direct.HideBannerAd();
    direct.DestroyBannerAd();
    EXPECT_TRUE(NewLog().empty());
    // Even HideBannerAd leaves the backing alone when no slot holds a view.
    EXPECT_TRUE(back->activeSelf());

    // Puts the view in slot 1 with slot 0 empty, so the operations below have to search past an
    // empty slot to find it.
    DirectAdsManager::bannerNo = 1;
    direct.RequestBanner();
    Step(kLatencyFrames);
    Forget();
    // Drains the show recorded by the load itself, so that the following comparisons start with
    // the hide.
    NewShown();
    direct.HideBannerAd();
    EXPECT_EQ(NewLog(), (Lines{"Banner Hidden"}));
    EXPECT_FALSE(back->activeSelf());
    EXPECT_EQ(NewShownText(), (Lines{"hide db-1"}));
    // Reactivated by hand so that the next check can tell that ShowBannerAd also switches the
    // backing off, rather than leaving it as HideBannerAd did.
    back->SetActive(true);
    direct.ShowBannerAd();
    EXPECT_FALSE(back->activeSelf());
    EXPECT_EQ(NewShownText(), (Lines{"show db-1"}));
    direct.DestroyBannerAd();
    // Destroying empties the slot, and since the banner was visible it also records a hide.
    EXPECT_FALSE(direct.bannerView[1]);
    EXPECT_EQ(NewShownText(), (Lines{"hide db-1"}));
}

TEST_F(DirectFilledBanners, TestAdsUseTheNetworksTestUnits) {
    auto& direct = Settled();
    // Has to be set before the requests, since the unit is chosen when each one is made.
    direct.testAds = true;
    direct.RequestBanner();
    direct.ShowRewardBasedVideo();
    EXPECT_EQ(direct.bannerView[0]->unit(), sdk::direct::kTestBannerUnit);
    // The banner's view can be read straight after its request; the rewarded slot is read once the
    // load latency has passed.
    Step(kLatencyFrames);
    EXPECT_EQ(direct.rewardedAd[0]->unit(), sdk::direct::kTestRewardedUnit);
}

// --- Offer panel and more games ----------------------------------------------------

class DirectOffers : public testing::DirectWorld {};

TEST_F(DirectOffers, TheOfferPanelOpensAndOnlyEarnCoinsTextChangesItsLabel) {
    auto& direct = Settled();
    auto panel = GameObject::Create("WatchAdPanel");
    panel->SetActive(false);
    direct.watchAdPanel = panel;
    auto label = GameObject::Create("WatchAdPanelText");
    direct.watchAdPanelText = Ref<engine::Text>(label->AddComponent<engine::Text>());
    direct.watchAdPanelText->SetText("Before");

    // An unrecognised name still opens the panel but leaves the label as it was.
    direct.WatchAdPanelFunc("SomethingElse");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(direct.watchAdPanelText->text, "Before");
    // Closed again so that the second call has to open it by itself.
    panel->SetActive(false);
    direct.WatchAdPanelFunc("EarnCoinsText");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(direct.watchAdPanelText->text, "Watch ad to earn 500 coins");

    direct.watchAdPanel = nullptr;  // both are optional
    direct.watchAdPanelText = nullptr;
    // Nothing is checked after this call: the test passes if it returns without touching the
    // missing panel or label.
    direct.WatchAdPanelFunc("EarnCoinsText");
}

// The two publisher flags and the address that must be opened for that combination.
struct MoreGamesCase {
    bool tollvik, marrowind;
    const char* url;
    friend void PrintTo(const MoreGamesCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }
};

class MoreGames : public testing::DirectWorld, public ::testing::WithParamInterface<MoreGamesCase> {};

TEST_P(MoreGames, OpensThePageTheFlagsChoose) {
    auto& direct = Settled();
    direct.isTollvik = GetParam().tollvik;
    direct.isMarrowind = GetParam().marrowind;
    // Set in each case, so the rows with a flag also prove that a flag takes precedence over this
    // link.
    direct.MoreGamesLink = "https://games.example/more";
    direct.MoreGames();
    const auto& urls = engine::app().openedUrls();
    // Exactly one page may open, even when both flags are set.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].url, GetParam().url);
}

// Covers the four flag combinations. With both set, the first flag wins; with neither,
// MoreGamesLink is opened.
INSTANTIATE_TEST_SUITE_P(
    Flags, MoreGames,
    ::testing::Values(MoreGamesCase{true, false, "https://store.example/store/apps/developer?id=Tollvik"},
                      MoreGamesCase{false, true, "https://store.example/store/apps/developer?id=Marrowind"},
                      MoreGamesCase{true, true, "https://store.example/store/apps/developer?id=Tollvik"},
                      MoreGamesCase{false, false, "https://games.example/more"}));

}  // namespace
}  // namespace ads
