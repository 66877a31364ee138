// The mediation SDK stand-in: one initialisation per run, loads that follow the ad
// world on real time, ignored repeat loads, expiry, the order of a rewarded
// display, banner views and the medium rectangle on screen, and handlers that
// remove themselves while a notification is delivered.
#include "sdk/mediation_sdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

constexpr double kDt = 1.0 / 64;

// GoogleTest builds a new fixture for each test, so every test has its own engine and starts with
// an empty record. Tests call the SDK, advance frames with Step or Seconds, and then compare what
// Heard returns.
class Mediation : public ::testing::Test {
protected:
    // By default a load takes 0.5 s, a full-screen ad stays up for 1 s, and the four listed
    // formats fill. App-open ads are not listed, so the test that uses them sets their outcome
    // itself.
    explicit Mediation(json ads = {{"latency", 0.5},
                                   {"showSeconds", 1.0},
                                   {"mediation",
                                    {{"interstitial", "fill"},
                                     {"rewarded", "fill"},
                                     {"banner", "fill"},
                                     {"mrec", "fill"}}}})
        : eng_(Config(std::move(ads))) {}
    // Static because it runs in the constructor's initializer list, before eng_ exists.
    static engine::EngineConfig Config(json ads) {
        engine::EngineConfig c;
        c.logToStderr = false;
        c.raw = json{{"ads", std::move(ads)}};
        return c;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng_.Frame(kDt);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 0.5 s gives 32.5, cut to 32. Without
    // it, a product just under a whole number would lose a frame.
    void Seconds(double s) { Step(static_cast<int>(s * 64 + 0.5)); }
    MediationSdk& sdk() { return mediation(); }
    // Records every full-screen notification of the format as "name unit".
    void Listen(FullscreenNotifications& n) {
        n.loaded.Add([this](const std::string& u, const MediationAdInfo&) { heard.push_back("loaded " + u); });
        // Both failure notifications add the name of the error code after the unit, as in
        // "loadFailed menu NO_FILL".
        n.loadFailed.Add([this](const std::string& u, const MediationErrorInfo& e) {
            heard.push_back("loadFailed " + u + " " + ErrorCodeName(e.code));
        });
        n.displayed.Add([this](const std::string& u, const MediationAdInfo&) { heard.push_back("displayed " + u); });
        n.displayFailed.Add([this](const std::string& u, const MediationErrorInfo& e, const MediationAdInfo&) {
            heard.push_back("displayFailed " + u + " " + ErrorCodeName(e.code));
        });
        n.hidden.Add([this](const std::string& u, const MediationAdInfo&) { heard.push_back("hidden " + u); });
        n.revenuePaid.Add([this](const std::string& u, const MediationAdInfo&) { heard.push_back("revenue " + u); });
        n.receivedReward.Add([this](const std::string& u, const MediationReward&, const MediationAdInfo&) {
            heard.push_back("reward " + u);
        });
    }
    // Empties the record as it returns it, so each check sees only what arrived since the previous
    // call. A bare Heard() discards the notifications of the setup steps.
    Lines Heard() { return std::exchange(heard, {}); }

    engine::Engine eng_;
    Lines heard;
};

TEST_F(Mediation, InitialisesOncePerRunReachingEveryHandlerRegisteredBefore) {
    int first = 0, second = 0, late = 0;
    sdk().sdkInitialized.Add([&] { ++first; });
    sdk().SetSdkKey("key");
    sdk().InitializeSdk();
    // Added after the first InitializeSdk but before a frame has run. Initialization completes in
    // a later frame, so this handler is still reached, and the second InitializeSdk does not make
    // either handler fire twice.
    sdk().sdkInitialized.Add([&] { ++second; });
    sdk().InitializeSdk();
    EXPECT_FALSE(sdk().IsInitialized());
    Step(2);
    EXPECT_TRUE(sdk().IsInitialized());
    sdk().sdkInitialized.Add([&] { ++late; });
    // The SDK is already up, so this call fires nothing again and the late handler stays at 0.
    sdk().InitializeSdk();
    Step(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(late, 0) << "registered after it fired";
}

// InitializeSdk without an earlier SetSdkKey has no effect, however many frames follow.
TEST_F(Mediation, WithoutAKeyTheSdkDoesNotStart) {
    sdk().InitializeSdk();
    Step(3);
    EXPECT_FALSE(sdk().IsInitialized());
}

TEST_F(Mediation, ALoadCompletesAfterTheLatencyOfRealTimeAndRepeatsAreIgnored) {
    Listen(sdk().interstitial);
    // Game time stands still, so the load can complete only if its latency is counted in real
    // time.
    eng_.time().timeScale = 0;
    sdk().LoadInterstitial("gameplay");
    sdk().LoadInterstitial("gameplay");
    // 31 frames are about 0.484 s, just short of the latency. The 32nd frame reaches 0.5 s and
    // delivers the ad.
    Step(31);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(sdk().IsInterstitialReady("gameplay"));
    Step(1);
    EXPECT_EQ(Heard(), (Lines{"loaded gameplay"}));
    EXPECT_TRUE(sdk().IsInterstitialReady("gameplay"));
    sdk().LoadInterstitial("gameplay");  // holds a ready ad
    Seconds(2);
    EXPECT_TRUE(Heard().empty());
    // Counts loads that really started. Of the three calls, the second came while a load was under
    // way and the third while an ad was ready, so the count is 1.
    EXPECT_EQ(sdk().LoadsOf("gameplay"), 1);
}

TEST_F(Mediation, NoFillFailsWithItsCodeNameAndTheOutcomeIsFixedAtRequest) {
    Listen(sdk().interstitial);
    std::string error;
    adWorld().Configure(AdNetwork::Mediation, AdFormat::Interstitial, "nofill", "menu", error);
    sdk().LoadInterstitial("menu");
    sdk().LoadInterstitial("gameplay");
    // Changed to "fill" while both loads are still under way. The menu load still ends in NO_FILL,
    // because its outcome was settled when LoadInterstitial was called.
    adWorld().Configure(AdNetwork::Mediation, AdFormat::Interstitial, "fill", "", error);
    Seconds(0.5);
    EXPECT_EQ(Heard(), (Lines{"loadFailed menu NO_FILL", "loaded gameplay"}));
}

TEST_F(Mediation, OfflineLoadsFailWithNoNetwork) {
    Listen(sdk().rewarded);
    // Being offline overrides the configured outcome: rewarded ads are set to fill here, yet the
    // load fails.
    eng_.platform().device.SetOnline(false);
    sdk().LoadRewardedAd("r");
    Seconds(0.5);
    EXPECT_EQ(Heard(), (Lines{"loadFailed r NO_NETWORK"}));
}

TEST_F(Mediation, ARewardedDisplayReportsDisplayedRewardRevenueHidden) {
    Listen(sdk().rewarded);
    int impressions = 0;
    sdk().impressionData.Add([&](const MediationAdInfo&) { ++impressions; });
    sdk().LoadRewardedAd("r");
    Seconds(0.5);
    Heard();
    sdk().ShowRewardedAd("r");
    // Readiness ends within the Show call itself, whereas "displayed" arrives with the next frame.
    // Code that asks for readiness right after showing must expect false.
    EXPECT_FALSE(sdk().IsRewardedAdReady("r"));
    Step(1);
    EXPECT_EQ(Heard(), (Lines{"displayed r"}));
    Seconds(1);
    EXPECT_EQ(Heard(), (Lines{"reward r", "revenue r", "hidden r"}));
    EXPECT_EQ(impressions, 1);
    const auto shown = adWorld().ShownSince(0);
    // One display leaves two entries in the ad world, one for appearing and one for leaving the
    // screen.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].shown);
    EXPECT_FALSE(shown[1].shown);
    EXPECT_EQ(shown[0].format, AdFormat::Rewarded);
    EXPECT_EQ(shown[0].npa, 1);
    // Both ends of the display fall on frame boundaries, so the measured second may be off by up
    // to two frames.
    EXPECT_NEAR(shown[1].stamp.realtime - shown[0].stamp.realtime, 1.0, 2 * kDt);
}

TEST_F(Mediation, ShowingAnAdThatIsNotReadyFailsToDisplay) {
    Listen(sdk().interstitial);
    sdk().ShowInterstitial("gameplay");
    Step(1);
    EXPECT_EQ(Heard(), (Lines{"displayFailed gameplay FULLSCREEN_AD_NOT_READY"}));
    // A refused display is reported in the next frame and leaves no entry in the ad world.
    EXPECT_TRUE(adWorld().ShownSince(0).empty());
}

TEST_F(Mediation, ExpiredAdsStopBeingReadyAndLoadsUnderWayGoOn) {
    sdk().LoadInterstitial("a");
    Seconds(0.5);
    sdk().LoadInterstitial("b");
    std::string error;
    // At this point "a" is ready and "b" is still loading. Expiry takes the ready ad away at once,
    // but "b" becomes ready half a second later as requested.
    adWorld().Configure(AdNetwork::Mediation, AdFormat::Interstitial, "expire", "", error);
    EXPECT_FALSE(sdk().IsInterstitialReady("a"));
    Seconds(0.5);
    EXPECT_TRUE(sdk().IsInterstitialReady("b"));
    sdk().LoadInterstitial("a");  // an expired unit loads again
    EXPECT_EQ(sdk().LoadsOf("a"), 2);
}

TEST_F(Mediation, ABannerIsOnScreenWhenShownAndLoadedAtItsWidth) {
    sdk().SetBannerExtraParameter("left", "adaptive_banner", "false");
    // Creating a banner also starts its first load, with no Load call needed, unlike the medium
    // rectangle below.
    sdk().CreateBanner("left", MediationPosition::TopLeft);
    sdk().SetBannerWidth("left", 320);
    sdk().ShowBanner("left");
    EXPECT_TRUE(adWorld().ShownSince(0).empty()) << "nothing to show before the load";
    Seconds(0.5);
    auto shown = adWorld().ShownSince(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].format, AdFormat::Banner);
    ASSERT_TRUE(shown[0].size.has_value());
    EXPECT_EQ(shown[0].size->width, 320);
    EXPECT_EQ(shown[0].size->height, 50);
    EXPECT_EQ(sdk().Banner("left")->extras.at("adaptive_banner"), "false");
    sdk().HideBanner("left");
    // Asking from the sequence number of the first entry leaves that entry out, so only the one
    // for hiding remains.
    shown = adWorld().ShownSince(shown[0].stamp.seq);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].shown);
}

TEST_F(Mediation, ALoadedBannerRefreshesOnItsOwn) {
    int loads = 0;
    sdk().banner.loaded.Add([&](const std::string&, const MediationAdInfo&) { ++loads; });
    sdk().CreateBanner("left", MediationPosition::TopLeft);
    Seconds(0.5);
    EXPECT_EQ(loads, 1);
    // The extra half second covers the latency of the refresh load, which takes the count from 1
    // to 2. The banner is never shown here, so refreshing does not depend on its being on screen.
    Seconds(MediationSdk::kBannerRefreshSeconds + 0.5);
    EXPECT_EQ(loads, 2);
}

TEST_F(Mediation, TheMediumRectangleLoadsOnRequestAndShowsAtItsSize) {
    sdk().CreateMRec("m", MediationPosition::BottomLeft);
    sdk().SetMRecBackgroundColor("m", {0, 0, 0, 0});
    Seconds(1);
    EXPECT_EQ(sdk().MRec("m")->loads, 0) << "created without a load";
    sdk().LoadMRec("m");
    // The first load is still under way, so this repeat is ignored and the count stays at 1.
    sdk().LoadMRec("m");
    Seconds(0.5);
    EXPECT_EQ(sdk().MRec("m")->loads, 1);
    EXPECT_TRUE(sdk().MRec("m")->loaded);
    sdk().ShowMRec("m");
    const auto shown = adWorld().ShownSince(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size->width, 300);
    EXPECT_EQ(shown[0].size->height, 250);
}

TEST_F(Mediation, AHandlerMayRemoveItselfWhileTheNotificationIsDelivered) {
    Notification<int> n;
    std::vector<int> calls;
    uint64_t self = 0;
    // The handler captures self by reference because Add returns the id only after the lambda has
    // been built. Fire(1) calls both handlers, giving 1 and 10, although the first removes itself
    // midway. Fire(2) reaches only the second, giving 20.
    self = n.Add([&](int v) {
        calls.push_back(v);
        n.Remove(self);
    });
    n.Add([&](int v) { calls.push_back(10 * v); });
    n.Fire(1);
    n.Fire(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(n.size(), 1u);
}

TEST_F(Mediation, InjectedNotificationsRepeatForTheUnitsCurrentAd) {
    Listen(sdk().rewarded);
    sdk().LoadRewardedAd("r");
    Seconds(0.5);
    Heard();
    std::string error;
    // Inject only queues the notice, and the next frame delivers it. The unit name is left empty,
    // and the notice reaches "r", the unit holding an ad.
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Mediation, AdFormat::Rewarded, AdNotice::Revenue, "", error));
    EXPECT_TRUE(Heard().empty()) << "delivered in a frame";
    Step(1);
    EXPECT_EQ(Heard(), (Lines{"revenue r"}));
    EXPECT_TRUE(sdk().IsRewardedAdReady("r")) << "a repeated notification changes no state";
}

TEST_F(Mediation, AnInjectedNoticeForAUnitThatNeverHeldAnAdStillNamesItsUnitAndNetwork) {
    std::vector<MediationAdInfo> ads;
    sdk().appOpen.loaded.Add([&](const std::string&, const MediationAdInfo& ad) { ads.push_back(ad); });
    std::string error;
    adWorld().Configure(AdNetwork::Mediation, AdFormat::AppOpen, "nofill", "", error);
    sdk().LoadAppOpenAd("start");  // fails: the unit is known but has had no ad
    Seconds(0.5);
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Mediation, AdFormat::AppOpen, AdNotice::Loaded, "start", error)) << error;
    Step(1);
    // The failed load fires no "loaded", so the single entry comes from the injected notice. Its
    // unit, format and network have to be filled in although no ad ever supplied them.
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].adUnitIdentifier, "start");
    EXPECT_EQ(ads[0].adFormat, "APPOPEN");
    EXPECT_EQ(ads[0].networkName, MediationSdk::kNetworkName);
}

// A code without a name is given as its decimal value, so an unknown code still yields readable
// text.
TEST(MediationErrorCodes, AreNamedOrNumbered) {
    EXPECT_EQ(ErrorCodeName(MediationErrorCode::NoFill), "NO_FILL");
    EXPECT_EQ(ErrorCodeName(static_cast<MediationErrorCode>(-4242)), "-4242");
}

}  // namespace
}  // namespace sdk
