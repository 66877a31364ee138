// The direct network stand-in: loads that fill or fail after the real-time
// latency as the ad world says, the rule that a unit already loading or holding a
// ready ad ignores another load, the order of a shown ad's notifications, show
// failures, expiry, destroying an ad on screen, injected notifications, banner
// visibility, the initialisation and the main-thread executor.
#include "sdk/direct_sdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/time/time.h"

namespace sdk::direct {
namespace {

using Lines = std::vector<std::string>;
constexpr double kDt = 1.0 / 64;
// This and kShow count frames, not seconds, and must agree with "latency" and "showSeconds" in
// Config(): 32/64 is 0.5 s and 64/64 is 1 s. Changing one side alone breaks the timing of nearly
// every test here.
constexpr int kLatency = 32;  // 0.5 s
constexpr int kShow = 64;     // 1 s

// Each test gets a fixture of its own, and with it a new engine, so loads, overrides and shown
// entries don't carry over from one test to the next.
class DirectSdk : public ::testing::Test {
protected:
    DirectSdk() : eng_(Config()) {}

    // Static because it runs in the constructor's initialiser list, before the engine member
    // exists.
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.logToStderr = false;
        c.raw = {{"ads",
                  {{"latency", 0.5},
                   {"showSeconds", 1.0},
                   {"direct", {{"interstitial", "fill"}, {"rewarded", "fill"}, {"banner", "fill"}}}}}};
        return c;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng_.Frame(kDt);
    }
    // Turns the entries added since the last call into short text. Remembering the last sequence
    // number means that every entry is reported once per test, so two calls in a row give an empty
    // second list. The list is fetched once, before the loop, so moving `seen_` on inside it is
    // harmless.
    std::vector<std::string> NewShownText() {
        std::vector<std::string> out;
        for (const auto& e : adWorld().ShownSince(seen_)) {
            seen_ = e.stamp.seq;
            out.push_back(std::string(e.shown ? "show " : "hide ") + e.unit);
        }
        return out;
    }
    void Ads(AdFormat format, const std::string& mode, const std::string& unit = {}) {
        std::string error;
        // A fatal assertion in a helper returns only from the helper; the test itself carries on
        // after the failure is reported.
        ASSERT_TRUE(adWorld().Configure(AdNetwork::Direct, format, mode, unit, error)) << error;
    }

    // Loads a rewarded ad of `unit` and returns it once loaded (null on failure).
    std::shared_ptr<RewardedAd> LoadedRewarded(const std::string& unit, int npa = 1) {
        // The load's callback writes to this local by reference, so the frames below must cover
        // the whole latency before the function returns. Each call therefore also moves the clock
        // on by half a second.
        std::shared_ptr<RewardedAd> out;
        RewardedAd::Load(unit, AdRequest{npa}, [&out](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>&) {
            out = std::move(ad);
        });
        Step(kLatency);
        return out;
    }

    // Records every notification of `ad` into `events`.
    static void Watch(FullScreenAd& ad, Lines& events) {
        // The handlers keep a reference to the caller's list, which has to live as long as the ad
        // can still notify.
        ad.OnAdFullScreenContentOpened = [&events] { events.push_back("opened"); };
        ad.OnAdImpressionRecorded = [&events] { events.push_back("impression"); };
        ad.OnAdPaid = [&events](const AdValue& v) {
            events.push_back("paid " + std::to_string(v.value) + " " + v.currencyCode);
        };
        ad.OnAdClicked = [&events] { events.push_back("clicked"); };
        ad.OnAdFullScreenContentClosed = [&events] { events.push_back("closed"); };
        ad.OnAdFullScreenContentFailed = [&events](const AdError& e) { events.push_back("failed " + e.message); };
    }

    engine::Engine eng_;
    uint64_t seen_ = 0;
};

// Time scale zero stops game time, yet the load still arrives: after 31 frames nothing, with the
// 32nd exactly one call.
TEST_F(DirectSdk, ALoadCompletesAfterTheLatencyOnRealTimeEvenWhilePaused) {
    engine::Time::SetTimeScale(0);
    int calls = 0;
    std::shared_ptr<InterstitialAd> got;
    InterstitialAd::Load("unit-a", {}, [&](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& error) {
        ++calls;
        got = ad;
        EXPECT_FALSE(error);
    });
    Step(kLatency - 1);
    EXPECT_EQ(calls, 0);
    Step(1);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->CanShowAd());
    EXPECT_EQ(got->unit(), "unit-a");
    EXPECT_EQ(got->GetResponseInfo().unit, "unit-a");
}

struct FailCase {
    const char* unit;
    ErrorCode code;
    const char* message;
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << "unit \"" << c.unit << '"'; }
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test, and TestWithParam would bring that base in a second time.
class DirectSdkFailures : public DirectSdk, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DirectSdkFailures, AFailedLoadGivesNoAdAndAnError) {
    // Applies to one unit only. The rest of the format still fills, so the empty unit fails
    // because of its identifier and not for want of an ad.
    Ads(AdFormat::Interstitial, "nofill", "unit-nofill");
    std::optional<AdError> error;
    // Starts as true so that a callback that never ran can't pass for one that brought no ad.
    bool gotAd = true;
    InterstitialAd::Load(GetParam().unit, {}, [&](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& e) {
        gotAd = ad != nullptr;
        error = e;
    });
    Step(kLatency);
    EXPECT_FALSE(gotAd);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, GetParam().code);
    EXPECT_EQ(error->GetMessage(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectSdkFailures,
                         ::testing::Values(FailCase{"unit-nofill", ErrorCode::NoFill, "No fill."},
                                           FailCase{"", ErrorCode::InvalidRequest,
                                                    "Invalid request: the ad unit identifier is empty."}));

// An ignored load is dropped silently: its callback isn't called, not even with an error. Of four
// loads only the first and the one for "unit-other" are answered, so the count goes from 1 to 2.
// The rule is per unit, as the last load shows.
TEST_F(DirectSdk, ALoadForAUnitAlreadyLoadingOrHoldingAReadyAdIsIgnored) {
    int calls = 0;
    std::shared_ptr<RewardedAd> held;  // the app holds the ad it was given, as a real caller does
    auto count = [&calls, &held](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>&) {
        ++calls;
        if (ad) held = std::move(ad);
    };
    RewardedAd::Load("unit-r", {}, count);
    RewardedAd::Load("unit-r", {}, count);  // still loading
    Step(kLatency);
    EXPECT_EQ(calls, 1);
    RewardedAd::Load("unit-r", {}, count);  // holds a ready ad
    RewardedAd::Load("unit-other", {}, count);
    Step(kLatency);
    EXPECT_EQ(calls, 2);
}

// The consent is given with the load, stays with the ad and ends up in the shown entry, 0 here
// where the helper's default is 1.
TEST_F(DirectSdk, AShownRewardedAdNotifiesInTheNetworksOrderAndIsRecordedWithItsConsent) {
    auto ad = LoadedRewarded("unit-r", 0);
    ASSERT_TRUE(ad);
    Lines events;
    Watch(*ad, events);
    ad->Show([&events](const Reward& r) { events.push_back("reward " + r.type); });
    // Show takes effect within the call: the ad is used up, on screen and recorded before a frame
    // has run. Its notifications come later, through the frames.
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_TRUE(ad->onScreen());
    // Asks from 0 directly instead of through NewShownText, which would mark the entry as seen and
    // leave only the hide for the check below.
    const auto shown = adWorld().ShownSince(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].npa, 0);
    EXPECT_EQ(shown[0].network, AdNetwork::Direct);
    EXPECT_EQ(shown[0].format, AdFormat::Rewarded);
    Step(kShow);
    // The reward comes before the close, so an app can rely on it having been given by the time it
    // handles "closed".
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid 8000 USD", "reward Reward", "closed"}));
    EXPECT_EQ(NewShownText(), (Lines{"show unit-r", "hide unit-r"}));
    EXPECT_FALSE(ad->onScreen());
}

// Both reasons not to show end in the failed notification, each with its own message, and neither
// leaves an entry in the shown list. Expiry is set for "unit-s" alone, so the other ad stays
// ready.
TEST_F(DirectSdk, AnAdShowsOnceAndAnExpiredAdNotAtAll) {
    auto ad = LoadedRewarded("unit-r");
    auto other = LoadedRewarded("unit-s");
    Lines events, otherEvents;
    Watch(*ad, events);
    Watch(*other, otherEvents);
    Ads(AdFormat::Rewarded, "expire", "unit-s");
    EXPECT_TRUE(ad->CanShowAd());
    EXPECT_FALSE(other->CanShowAd());
    other->Show(nullptr);
    ad->Show(nullptr);
    Step(kShow);
    ad->Show(nullptr);
    // The refusal is delivered by a frame, so one has to run before the last event is checked.
    Step(1);
    EXPECT_EQ(otherEvents, (Lines{"failed The ad has expired."}));
    EXPECT_EQ(events.back(), "failed The ad has already been shown.");
    EXPECT_EQ(NewShownText(), (Lines{"show unit-r", "hide unit-r"}));
}

TEST_F(DirectSdk, DestroyingAnAdOnScreenTakesItOffAtOnceAndItSendsNothingMore) {
    auto ad = LoadedRewarded("unit-r");
    Lines events;
    Watch(*ad, events);
    bool rewarded = false;
    ad->Show([&rewarded](const Reward&) { rewarded = true; });
    // Lets the first notifications out before the ad is destroyed; they stay in the list below,
    // while the reward and "closed" never follow.
    Step(1);
    ad->Destroy();
    EXPECT_EQ(NewShownText(), (Lines{"show unit-r", "hide unit-r"}));
    // Runs past the planned end of the display, where the reward and the close would otherwise
    // have come.
    Step(kShow);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid 8000 USD"}));
}

// A notice injected with or without a unit reaches the unit's ad on screen.
TEST_F(DirectSdk, InjectedNotificationsReachTheUnitsCurrentAd) {
    auto ad = LoadedRewarded("unit-r");
    Lines events;
    Watch(*ad, events);
    int rewards = 0;
    ad->Show([&rewards](const Reward&) { ++rewards; });
    // This frame delivers what showing the ad sends by itself; clearing the list afterwards leaves
    // only injected notices to be compared.
    Step(1);
    events.clear();
    std::string error;
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Direct, AdFormat::Rewarded, AdNotice::Revenue, "unit-r", error));
    // An empty unit stands for whichever ad of the format is on screen.
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Direct, AdFormat::Rewarded, AdNotice::Reward, "", error));
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Direct, AdFormat::Rewarded, AdNotice::Clicked, "", error));
    EXPECT_TRUE(events.empty());  // delivered on the main thread, in the next frame
    Step(1);
    EXPECT_EQ(events, (Lines{"paid 8000 USD", "clicked"}));
    EXPECT_EQ(rewards, 1);
    // Ends the display early, as if the player had closed it: the ad leaves the screen and reports
    // "closed".
    ASSERT_TRUE(adWorld().Inject(AdNetwork::Direct, AdFormat::Rewarded, AdNotice::Hidden, "", error));
    Step(1);
    EXPECT_EQ(events.back(), "closed");
    EXPECT_FALSE(ad->onScreen());
    Step(kShow);
    EXPECT_EQ(rewards, 1);  // a closed ad does not reward again at its planned end
}

// Hiding before the load doesn't stop the load, only the showing: "loaded" arrives without an
// impression or a shown entry. Show then puts the banner up at once, with the consent of its load
// request. Destroy records the hide, and a Show after it does nothing.
TEST_F(DirectSdk, ABannerShowsWhenLoadedUnlessHiddenAndIsRecordedWithItsSize) {
    auto view = BannerView::Create("unit-b", BannerSize::Leaderboard(), AdPosition::Bottom);
    Lines events;
    view->OnBannerAdLoaded = [&events] { events.push_back("loaded"); };
    view->OnAdImpressionRecorded = [&events] { events.push_back("impression"); };
    view->OnAdPaid = [&events](const AdValue&) { events.push_back("paid"); };
    view->Hide();
    view->LoadAd(AdRequest{0});
    Step(kLatency);
    EXPECT_EQ(events, (Lines{"loaded"}));
    EXPECT_TRUE(NewShownText().empty());
    view->Show();
    const auto shown = adWorld().ShownSince(0);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].size);
    EXPECT_EQ(shown[0].size->width, 728);
    EXPECT_EQ(shown[0].size->height, 90);
    EXPECT_EQ(shown[0].npa, 0);
    view->Destroy();
    EXPECT_EQ(NewShownText(), (Lines{"show unit-b", "hide unit-b"}));
    view->Show();
    EXPECT_TRUE(NewShownText().empty());
}

TEST_F(DirectSdk, ABannerThatFailsToLoadReportsIt) {
    // Without a unit this covers the whole format and overrides the "fill" that the fixture's
    // config gives banners.
    Ads(AdFormat::Banner, "nofill");
    auto view = BannerView::Create("unit-b", BannerSize::Banner(), AdPosition::Top);
    std::string failure;
    view->OnBannerAdLoadFailed = [&failure](const AdError& e) { failure = e.ToString(); };
    view->LoadAd({});
    Step(kLatency);
    // The text joins the numeric error code and the message, so changing either the numbering of
    // the codes or the wording breaks this.
    EXPECT_EQ(failure, "Code: 3, Message: No fill.");
    EXPECT_FALSE(view->loaded());
    EXPECT_TRUE(NewShownText().empty());
}

TEST_F(DirectSdk, InitialisationCompletesAtTheNextFrameAndTheIosOptionIsRecorded) {
    EXPECT_FALSE(DirectAds::iOSAppPauseOnBackground());
    DirectAds::SetiOSAppPauseOnBackground(true);
    EXPECT_TRUE(DirectAds::iOSAppPauseOnBackground());
    int done = 0, executed = 0;
    DirectAds::Initialize([&done](const InitializationStatus& s) { done += s.ready ? 1 : 0; });
    MainThreadExecutor::ExecuteInUpdate([&executed] { ++executed; });
    // The flag is already set when Initialize returns, although its callback still waits for a
    // frame; the flag alone doesn't tell that the callback has run.
    EXPECT_TRUE(DirectAds::initialized());
    // Neither counter goes below zero, so a sum of zero means that neither callback ran inside its
    // call.
    EXPECT_EQ(done + executed, 0);
    Step(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(executed, 1);
}

}  // namespace
}  // namespace sdk::direct
