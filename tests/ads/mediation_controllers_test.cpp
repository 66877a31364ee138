// HomeScreen and HomeScreen1 on the mediation network: start-up, the interstitial
// back-off and its reset, the interstitial handlers that run for both units, the
// 2 s real-time wait with an ad that expires, the app-open ad and the two banners
// after it, the medium rectangle's pending show, bounded retries and pause, and
// the rewarded path paid on every revenue report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "game/state_keys.h"
#include "sdk/ad_world.h"
#include "sdk/attribution.h"
#include "sdk/mediation_sdk.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;
using nlohmann::json;

// Builds the quiet config with the given ad world. Null settings leave "adSettings" out
// altogether, so the unit ids come from the build's settings alone.
engine::EngineConfig AdsConfig(json ads, json settings = nullptr) {
    auto c = testing::QuietConfig();
    c.raw = json{{"ads", std::move(ads)}};
    if (!settings.is_null()) c.raw["adSettings"] = std::move(settings);
    return c;
}

// Formats that are not listed stay out of the mediation member and find no ad. The default latency
// of 0.5 s is 32 frames; with 0 an answer comes about a frame after the request.
json Fill(std::initializer_list<const char*> formats, double latency = 0.5) {
    // Starts as an object so that an empty list still gives {} and not null.
    json mediation = json::object();
    for (const char* f : formats) mediation[f] = "fill";
    return json{{"latency", latency}, {"showSeconds", 1.0}, {"mediation", mediation}};
}

class Network : public testing::AdsWorld {
protected:
    explicit Network(json ads, json settings = nullptr) : testing::AdsWorld(AdsConfig(std::move(ads), std::move(settings))) {}

    // The ad object with both controllers; the SDK is up after `settle` frames.
    void MakeBoth(int settle = 3) {
        // Both instance pointers are set once this returns, before any frame has run, so a test
        // can still change the ad world ahead of the first load.
        MakeAdsManager();
        home = HomeScreen::instance;
        menu = HomeScreen1::instance;
        Step(settle);
    }
    // Only the gameplay controller (and the direct manager it hands over to).
    void MakeGameplayOnly(int settle = 3) {
        auto go = GameObject::Create("AdsManager");
        go->AddComponent<HomeScreen>();
        go->AddComponent<DirectAdsManager>();
        home = HomeScreen::instance;
        Step(settle);
    }
    // Rounds to the nearest frame instead of cutting down: 1.9 s is 121.6 and gives 122 frames,
    // 0.1 s is 6.4 and gives 6.
    void Seconds(double s) { Step(static_cast<int>(std::lround(s * 64))); }
    // Frames until the SDK sees one more load of `unit`; -1 past `limit`.
    int FramesUntilNextLoad(const std::string& unit, int limit) {
        // The count is taken before the first step, so a load already made is not reported. The
        // result starts at 1 for a load in the very next frame.
        const int before = sdk::mediation().LoadsOf(unit);
        for (int i = 1; i <= limit; ++i) {
            Step(1);
            if (sdk::mediation().LoadsOf(unit) > before) return i;
        }
        return -1;
    }
    // Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper, not the
    // calling test. The format has to be a name that ParseAdFormat knows, since its result is
    // dereferenced directly.
    void Configure(const char* format, const char* mode, const std::string& unit = "") {
        std::string error;
        ASSERT_TRUE(sdk::adWorld().Configure(sdk::AdNetwork::Mediation, *sdk::ParseAdFormat(format), mode, unit, error))
            << error;
    }
    // Tests step a frame after this before looking at the effect of the notice.
    void Inject(const char* format, const char* notice, const std::string& unit = "") {
        std::string error;
        ASSERT_TRUE(sdk::adWorld().Inject(sdk::AdNetwork::Mediation, *sdk::ParseAdFormat(format),
                                          *sdk::ParseAdNotice(notice), unit, error))
            << error;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Returns the entries since the last call, both shows and hides, and moves the cursor to the
    // last sequence number. With nothing new the cursor stays where it was.
    std::vector<sdk::AdShownEntry> Shown() {
        auto all = sdk::adWorld().ShownSince(shownSeen_);
        if (!all.empty()) shownSeen_ = all.back().stamp.seq;
        return all;
    }
    // Reads through Shown, so it also uses up the entries of other formats; a later call will not
    // see them.
    size_t Shows(sdk::AdFormat format) {
        size_t n = 0;
        for (const auto& s : Shown())
            if (s.format == format && s.shown) ++n;
        return n;
    }

    Ref<HomeScreen> home;
    Ref<HomeScreen1> menu;

private:
    // Sequence number of the last entry handed out; 0 reads from the beginning.
    uint64_t shownSeen_ = 0;
};

// --- Start-up ---------------------------------------------------------------------------

class StartUp : public Network {
protected:
    StartUp() : Network(Fill({"interstitial", "rewarded"})) {}
};

TEST_F(StartUp, BothControllersShareOneInitialisationAndLoadTheirUnits) {
    MakeBoth(1);
    // Each controller makes its own call, yet the log below has the initialised line once: the
    // second call joins the first.
    EXPECT_EQ(sdk::mediation().initializeCalls(), 2);
    // Only the length is checked, which proves a key was read without writing it into the test.
    EXPECT_EQ(home->MediationSdkKey.size(), 86u) << "the key comes from the build's settings";
    EXPECT_EQ(home->InterstitialAdUnitId.size(), 16u);
    Step(1);
    const auto log = NewLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Mediation SDK initialized"), 1);
    EXPECT_TRUE(Contains(log, "[AppOpen] Loading..."));
    EXPECT_EQ(sdk::mediation().LoadsOf(home->AppOpenAdId), 1);
    EXPECT_EQ(sdk::mediation().LoadsOf(home->InterstitialAdUnitId), 1);
    EXPECT_EQ(sdk::mediation().LoadsOf(home->RewardedAdUnitId), 1);
    EXPECT_EQ(sdk::mediation().LoadsOf(menu->InterstitialAdUnitId), 1);
    // Stops the test here if no rectangle was ever requested, since the following lines
    // dereference the pointer.
    ASSERT_NE(sdk::mediation().MRec(menu->MRecAdUnitId), nullptr);
    EXPECT_EQ(sdk::mediation().MRec(menu->MRecAdUnitId)->loads, 1);
    EXPECT_EQ(sdk::mediation().MRec(menu->MRecAdUnitId)->position, sdk::MediationPosition::BottomLeft);
    EXPECT_EQ(sdk::mediation().MRec(menu->MRecAdUnitId)->extras.at("adaptive_banner"), "false");
}

TEST_F(StartUp, AttributionConnectsTwoSecondsAfterTheSdkAndSubscribesOneSecondLater) {
    MakeBoth();
    // 1.9 s is 122 frames, 125 with the three of MakeBoth, still short of the 128 that make 2 s.
    // The 13 frames of the next step carry it over.
    Seconds(1.9);
    EXPECT_TRUE(sdk::attribution().Since(0).empty());
    Seconds(0.2);
    auto calls = sdk::attribution().Since(0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "connect");
    EXPECT_EQ(calls[0].arg, home->AttributionApiKey);
    Seconds(1);
    // Reads on from the connect entry, which is not returned again, so the two calls here are the
    // ones made a second later.
    calls = sdk::attribution().Since(calls[0].stamp.seq);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, "subscribe");
    EXPECT_EQ(calls[1].call, "event");
    EXPECT_EQ(calls[1].arg, "GameStarted");
}

class Settings : public Network {
protected:
    // Replaces one unit id, the rewarded one, and leaves the rest of the settings out, to show
    // that the run config is merged over the build's values instead of replacing them whole.
    Settings() : Network(Fill({}), {{"mediation", {{"units", {{"rewarded", "feedfacefeedface"}}}}}}) {}
};

TEST_F(Settings, TheRunConfigOverridesTheBuildSettingsAndASceneValueStays) {
    auto go = GameObject::Create("AdsManager");
    auto* h = go->AddComponent<HomeScreen>();
    // No frame has been stepped: the ids are in place as soon as AddComponent returns.
    EXPECT_EQ(h->RewardedAdUnitId, "feedfacefeedface");
    EXPECT_EQ(h->InterstitialAdUnitId.size(), 16u) << "the rest still comes from the file";
}

// --- What every notification writes and does ---------------------------------------------------

// Each notification of a mediation unit, delivered once after start-up on a network
// that fills nothing: the debug lines it writes (in order, with the first one's
// level) and whether the start-up banners follow it.
struct NoticeCase {
    const char* name;
    const char* format;
    const char* notice;
    // A function and not a string, because the unit ids are known only once the controllers exist
    // and have read their settings.
    std::string (*unit)(HomeScreen& home, HomeScreen1& menu);
    // Expected as a subsequence: other lines may stand between them, but their order is fixed.
    std::vector<std::string> lines;
    engine::LogLevel level;
    bool createsBanners;
    friend void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }
};

// These helpers pick the unit a case is about; each takes both controllers so that they fit the
// one function pointer type in NoticeCase.
std::string GameplayUnit(HomeScreen& h, HomeScreen1&) { return h.InterstitialAdUnitId; }
std::string MenuUnit(HomeScreen&, HomeScreen1& m) { return m.InterstitialAdUnitId; }
std::string RewardedUnit(HomeScreen& h, HomeScreen1&) { return h.RewardedAdUnitId; }
std::string AppOpenUnit(HomeScreen& h, HomeScreen1&) { return h.AppOpenAdId; }
std::string MrecUnit(HomeScreen&, HomeScreen1& m) { return m.MRecAdUnitId; }

class Notices : public Network, public ::testing::WithParamInterface<NoticeCase> {
protected:
    // With no fill and no latency, the start-up loads fail almost at once and are over before the
    // notice under test is sent.
    Notices() : Network(Fill({}, 0)) {}
};

TEST_P(Notices, WriteTheirLinesAndOnlyTheAppOpenEndingsBringTheBanners) {
    const NoticeCase& c = GetParam();
    // The app-open ad's own start-up failure has brought the banners already: the
    // case looks at the banner loads it adds.
    MakeBoth();
    // Long enough for both start-up banners, the right one coming 1 s after the left, and short of
    // the 2 s after which the first failed loads are retried, so no retry writes into the case.
    Seconds(1.5);
    const sdk::MediationSdk::ViewState* left = sdk::mediation().Banner(home->bannerLeftAdUnitId);
    ASSERT_NE(left, nullptr);
    // Copied as a number because the view state goes on changing; the check at the end compares a
    // fresh reading with it.
    const int leftLoads = left->loads;
    // Takes a sequence number now, so that reading the log from it gives only what the notice
    // caused.
    const uint64_t mark = eng().platform().journal.Next().seq;
    Inject(c.format, c.notice, c.unit(*home, *menu));
    Step(1);
    // The controllers' lines, in order, among whatever else the frame wrote.
    std::vector<std::string> lines;
    // Index of the next expected line, and so also the number matched so far. It moves by at most
    // one per log entry, so a line expected twice, such as "Interstitial loaded", must really be
    // written twice, once by each controller.
    size_t next = 0;
    for (const auto& e : eng().platform().log.Since(mark)) {
        lines.push_back(e.text);
        if (next < c.lines.size() && e.text == c.lines[next]) {
            if (next == 0) {
                EXPECT_EQ(e.level, c.level);
            }
            ++next;
        }
    }
    EXPECT_EQ(next, c.lines.size()) << ::testing::PrintToString(lines);
    // Compares two booleans, so it fails both when expected banners do not load again and when a
    // notice that should leave them alone reloads them.
    EXPECT_EQ(sdk::mediation().Banner(home->bannerLeftAdUnitId)->loads > leftLoads, c.createsBanners);
}

// An injected "loaded" is just the notice: the network still holds no ad. That is why the app-open
// row ends in "Not ready yet" and brings the banners. The app-open display failure is the one row
// logged as a warning, and it brings no banners, unlike the other app-open endings.
INSTANTIATE_TEST_SUITE_P(
    EveryUnit, Notices,
    ::testing::Values(
        // The interstitial handlers of both controllers hear either unit.
        NoticeCase{"InterstitialLoaded", "interstitial", "loaded", MenuUnit,
                   {"Interstitial loaded", "Interstitial loaded"}, engine::LogLevel::Log, false},
        NoticeCase{"InterstitialLoadFailed", "interstitial", "loadfailed", GameplayUnit,
                   {"Interstitial failed to load with error code: NO_FILL",
                    "Interstitial failed to load with error code: NO_FILL"},
                   engine::LogLevel::Log, false},
        NoticeCase{"InterstitialDisplayFailed", "interstitial", "displayfailed", GameplayUnit,
                   {"Interstitial failed to display with error code: UNSPECIFIED",
                    "Interstitial failed to display with error code: UNSPECIFIED"},
                   engine::LogLevel::Log, false},
        NoticeCase{"InterstitialHidden", "interstitial", "hidden", MenuUnit,
                   {"Interstitial dismissed", "Interstitial dismissed"}, engine::LogLevel::Log, false},
        NoticeCase{"InterstitialRevenue", "interstitial", "revenue", GameplayUnit,
                   {"Interstitial revenue paid", "Interstitial revenue paid"}, engine::LogLevel::Log, false},
        NoticeCase{"RewardedLoaded", "rewarded", "loaded", RewardedUnit, {"Rewarded ad loaded"},
                   engine::LogLevel::Log, false},
        NoticeCase{"RewardedLoadFailed", "rewarded", "loadfailed", RewardedUnit,
                   {"Rewarded ad failed to load with error code: NO_FILL"}, engine::LogLevel::Log, false},
        NoticeCase{"RewardedDisplayFailed", "rewarded", "displayfailed", RewardedUnit,
                   {"Rewarded ad failed to display with error code: UNSPECIFIED"}, engine::LogLevel::Log, false},
        NoticeCase{"RewardedClicked", "rewarded", "clicked", RewardedUnit, {"Rewarded ad clicked"},
                   engine::LogLevel::Log, false},
        NoticeCase{"RewardedHidden", "rewarded", "hidden", RewardedUnit, {"Rewarded ad dismissed"},
                   engine::LogLevel::Log, false},
        NoticeCase{"RewardedReward", "rewarded", "reward", RewardedUnit, {"Rewarded ad received reward"},
                   engine::LogLevel::Log, false},
        NoticeCase{"RewardedRevenue", "rewarded", "revenue", RewardedUnit, {"Rewarded ad revenue paid"},
                   engine::LogLevel::Log, false},
        NoticeCase{"AppOpenLoadedButNotReady", "appopen", "loaded", AppOpenUnit,
                   {"[AppOpen] Loaded from Cradle Test Network",
                    "[AppOpen] Not ready yet → ensure banners are visible"},
                   engine::LogLevel::Log, true},
        NoticeCase{"AppOpenLoadFailed", "appopen", "loadfailed", AppOpenUnit,
                   {"[AppOpen] Ad failed → recreating banners like first time"}, engine::LogLevel::Log, true},
        NoticeCase{"AppOpenHidden", "appopen", "hidden", AppOpenUnit,
                   {"[AppOpen] Ad closed → recreating banners like first time"}, engine::LogLevel::Log, true},
        NoticeCase{"AppOpenDisplayFailed", "appopen", "displayfailed", AppOpenUnit,
                   {"[AppOpen] Display failed: Display failed"}, engine::LogLevel::Warning, false},
        NoticeCase{"MrecLoadFailed", "mrec", "loadfailed", MrecUnit,
                   {"❌ MREC failed with error code: NO_FILL"}, engine::LogLevel::Log, false},
        NoticeCase{"MrecClicked", "mrec", "clicked", MrecUnit, {"🖱️ MREC ad clicked"},
                   engine::LogLevel::Log, false},
        NoticeCase{"MrecRevenue", "mrec", "revenue", MrecUnit, {"💰 MREC ad revenue paid"},
                   engine::LogLevel::Log, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Back-off -----------------------------------------------------------------------------

class BackOff : public Network {
protected:
    BackOff() : Network(Fill({}, 0)) {}
};

TEST_F(BackOff, RetriesWaitTwoToTheFailuresUpToSixtyFourSecondsThenASuccessResets) {
    // The menu controller is left out because its failures would also raise this counter and
    // double the delays.
    MakeGameplayOnly(1);
    const std::string unit = home->InterstitialAdUnitId;
    ASSERT_GT(FramesUntilNextLoad(unit, 4), 0) << "the first load at start-up";
    // The delays are two to the failure count, held at 64: the sixth failure gives 64, and the
    // seventh gives 64 again instead of 128.
    for (int delay : {2, 4, 8, 16, 32, 64, 64}) {
        // One frame for the failure to arrive, then the delay on scaled time.
        EXPECT_NEAR(FramesUntilNextLoad(unit, 70 * 64), delay * 64, 2) << "retry after " << delay << " s";
    }
    // Seven retries plus the start-up load make eight loads; these frames let the eighth failure
    // arrive.
    Step(2);
    EXPECT_EQ(home->interstitialRetryAttempt, 8);
    // The next retry fills: the count goes back to 0, and the next failure waits 2 s.
    Configure("interstitial", "fill");
    // The delay was fixed by the eighth failure, so the ad world's change to fill does not shorten
    // it. The two frames just stepped are already part of the 64 s, hence the wider tolerance.
    EXPECT_NEAR(FramesUntilNextLoad(unit, 70 * 64), 64 * 64, 3);
    Step(2);
    EXPECT_EQ(home->interstitialRetryAttempt, 0);
    EXPECT_TRUE(sdk::mediation().IsInterstitialReady(unit));
    Configure("interstitial", "nofill");
    // Takes away the ad that is ready. While a unit holds one, a further load is ignored, and the
    // next call would then neither fail nor schedule anything.
    Configure("interstitial", "expire");
    home->LoadInterstitial();
    EXPECT_NEAR(FramesUntilNextLoad(unit, 70 * 64), 2 * 64, 2);
    // The retry has just been sent and its own failure has not arrived yet, so the count stands at
    // one.
    EXPECT_EQ(home->interstitialRetryAttempt, 1);
}

TEST_F(BackOff, APauseHoldsTheRetryBecauseItRunsOnScaledTime) {
    MakeGameplayOnly(1);
    const std::string unit = home->InterstitialAdUnitId;
    ASSERT_GT(FramesUntilNextLoad(unit, 4), 0);
    // The failure must come in before the pause, because it is what schedules the retry whose
    // waiting is tested.
    Step(1);  // the failure has arrived
    eng().time().timeScale = 0;
    Seconds(30);
    EXPECT_EQ(sdk::mediation().LoadsOf(unit), 1);
    eng().time().timeScale = 1;
    // Almost none of the delay had run before the pause, so close to the full 128 frames remain.
    EXPECT_NEAR(FramesUntilNextLoad(unit, 4 * 64), 2 * 64, 2);
}

// --- The two controllers' interstitial handlers ----------------------------------------------

class CrossRunning : public Network {
protected:
    CrossRunning() : Network(Fill({"interstitial"})) {}
};

TEST_F(CrossRunning, AMenuUnitFailureRaisesBothCountersAndReloadsBothUnits) {
    // Not MakeBoth: the menu unit has to be set to "nofill" before the first frame, ahead of the
    // start-up loads.
    MakeAdsManager();
    home = HomeScreen::instance;
    menu = HomeScreen1::instance;
    Configure("interstitial", "nofill", menu->InterstitialAdUnitId);
    Step(3);
    Seconds(0.5);
    EXPECT_TRUE(sdk::mediation().IsInterstitialReady(home->InterstitialAdUnitId));
    // One failure, on the menu unit alone, and both counters stand at one although the gameplay
    // unit has its ad.
    EXPECT_EQ(menu->interstitialRetryAttempt, 1);
    EXPECT_EQ(home->interstitialRetryAttempt, 1) << "the gameplay controller's handler ran for the menu unit";
    EXPECT_TRUE(eng().IsScheduled(*home, "LoadInterstitial"));
    EXPECT_TRUE(eng().IsScheduled(*menu, "LoadInterstitial"));
}

TEST_F(CrossRunning, ClosingEitherInterstitialReloadsBothUnits) {
    MakeBoth();
    Seconds(0.5);
    // Without an ad the gameplay unit accepts a new load, so the menu unit's close becomes visible
    // as a second load.
    Configure("interstitial", "expire", home->InterstitialAdUnitId);
    Inject("interstitial", "hidden", menu->InterstitialAdUnitId);
    Step(1);
    EXPECT_EQ(sdk::mediation().LoadsOf(home->InterstitialAdUnitId), 2) << "reloaded by the menu unit's close";
    EXPECT_EQ(sdk::mediation().LoadsOf(menu->InterstitialAdUnitId), 1) << "its ad is ready: the load is ignored";
}

// --- The gameplay interstitial's wait -----------------------------------------------------------

class Interstitial : public Network {
protected:
    Interstitial() : Network(Fill({"interstitial"})) {
        MakeBoth();
        Seconds(0.5);
        panel = GameObject::Create("Panel");
        panel->SetActive(false);
        home->watchAdPanel = panel;
        Forget();
        // Called for its side effect: it moves the cursor past the start-up entries so that the
        // tests see just their own.
        Shown();
    }
    Ref<GameObject> panel;
};

TEST_F(Interstitial, AReadyAdIsShownAfterTwoSecondsRealTimeAndCounted) {
    // The network's own timing also goes on at time scale 0: below, the ad closes after its second
    // on screen and the next one loads.
    eng().time().timeScale = 0;  // the waits run on real time
    home->ShowInterstitial();
    EXPECT_TRUE(panel->activeSelf());
    Seconds(1.9);
    EXPECT_TRUE(Shown().empty());
    // 122 and 10 frames make 132, just past the 128 of the wait. The 6 that follow reach 138, past
    // the panel's closing 7 frames after the show.
    Seconds(0.15);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].unit, home->InterstitialAdUnitId);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 1);
    Seconds(0.1);
    EXPECT_FALSE(panel->activeSelf());
    Seconds(1);
    EXPECT_TRUE(Contains(NewLog(), "Interstitial dismissed"));
    // The close starts the next load, which takes the 32 frames of latency.
    Seconds(0.5);
    EXPECT_TRUE(sdk::mediation().IsInterstitialReady(home->InterstitialAdUnitId)) << "the next one loaded";
}

TEST_F(Interstitial, AnAdExpiringDuringTheWaitShowsThePanelForTwoPointOneSecondsAndCountsNothing) {
    home->ShowInterstitial();
    Seconds(1);
    // The ad was ready when the sequence began, so this tests the second readiness check, made at
    // the end of the wait.
    Configure("interstitial", "expire");
    // 64 and 67 frames make 131: the 2 s wait is over but the panel's last 0.1 s is not. Six more
    // reach 137, past the 135 at which it closes.
    Seconds(1.05);
    EXPECT_TRUE(panel->activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 0);
    // Other events may be sent; only the counter event would mean that the missing ad was counted.
    for (const auto& e : NewEvents()) EXPECT_NE(e.name, "InterstitialCounter");
}

// --- App-open ad and banners -------------------------------------------------------------------

class AppOpen : public Network {
protected:
    AppOpen() : Network(Fill({"appopen", "banner"})) {}
};

// Rough timeline in frames: the ad shows at 34 and closes at 98, the left banner is created then
// and loads at 130, the right one is created at 162 and loads at 194. The steps below stop just
// after each moment.
TEST_F(AppOpen, ShownAtStartThenClosedTheLeftBannerAtOnceTheRightOneSecondLater) {
    MakeBoth();
    Seconds(0.5);
    EXPECT_TRUE(home->hasShownAppOpenAd);
    const auto log = NewLog();
    EXPECT_TRUE(Contains(log, "[AppOpen] Loaded from Cradle Test Network"));
    EXPECT_TRUE(Contains(log, "[AppOpen] Showing at game start"));
    EXPECT_TRUE(Contains(log, "[AppOpen] Displayed"));
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].format, sdk::AdFormat::AppOpen);
    // No banner exists while the app-open ad is on screen; its close is what creates the left one.
    EXPECT_EQ(sdk::mediation().Banner(home->bannerLeftAdUnitId), nullptr);
    Seconds(1);  // the ad closes
    const auto* left = sdk::mediation().Banner(home->bannerLeftAdUnitId);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->created);
    EXPECT_EQ(left->position, sdk::MediationPosition::TopLeft);
    EXPECT_EQ(left->width, 320);
    EXPECT_EQ(left->extras.at("force_banner_in_safe_area"), "true");
    EXPECT_EQ(sdk::mediation().Banner(home->bannerRightAdUnitId), nullptr);
    Seconds(0.5);
    EXPECT_TRUE(home->isLeftBannerLoaded);
    Seconds(0.5);
    const auto* right = sdk::mediation().Banner(home->bannerRightAdUnitId);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->position, sdk::MediationPosition::TopRight);
    Seconds(0.5);
    EXPECT_TRUE(home->isRightBannerLoaded);
    // The app-open show was already read above, so this list starts with its hide entry.
    shown = Shown();
    ASSERT_EQ(shown.size(), 3u);  // the app-open ad closed, the left banner, the right banner
    EXPECT_FALSE(shown[0].shown);
    EXPECT_EQ(shown[1].unit, home->bannerLeftAdUnitId);
    EXPECT_EQ(shown[2].unit, home->bannerRightAdUnitId);
    // Both banners have the same load latency, so the 1 s between their creations is also the gap
    // between their appearances; two frames are allowed for rounding.
    EXPECT_NEAR(shown[2].stamp.realtime - shown[1].stamp.realtime, 1.0, 2.0 / 64);
}

TEST_F(AppOpen, ABannerLoadOfTheRightUnitDoesNotShowOrUnregisterTheLeftHandler) {
    MakeAdsManager();
    home = HomeScreen::instance;
    Configure("appopen", "nofill");
    // Banners that never fill keep their loaded handlers registered, so the injected notices below
    // are the first ones those handlers hear.
    Configure("banner", "nofill");
    Step(3);
    Seconds(0.5);  // app-open failed: the left banner is created
    Seconds(1.5);  // and the right one
    ASSERT_NE(sdk::mediation().Banner(home->bannerRightAdUnitId), nullptr);
    // Taken with both banners created, so both of their handlers are in the count.
    const size_t handlers = sdk::mediation().banner.loaded.size();
    Inject("banner", "loaded", home->bannerRightAdUnitId);
    Step(1);
    EXPECT_TRUE(home->isRightBannerLoaded);
    EXPECT_FALSE(home->isLeftBannerLoaded);
    EXPECT_EQ(sdk::mediation().banner.loaded.size(), handlers - 1) << "only the right handler went";
    // The left handler has ignored the right unit's notice and must still be registered to react
    // to its own.
    Inject("banner", "loaded", home->bannerLeftAdUnitId);
    Step(1);
    EXPECT_TRUE(home->isLeftBannerLoaded);
    EXPECT_TRUE(sdk::mediation().Banner(home->bannerLeftAdUnitId)->visible);
    EXPECT_EQ(sdk::mediation().banner.loaded.size(), handlers - 2);
}

TEST_F(AppOpen, ShownAtMostOncePerRun) {
    MakeBoth();
    // By now the start-up ad has been shown and has closed, so the extra notice meets a controller
    // whose hasShownAppOpenAd is set.
    Seconds(2);
    Inject("appopen", "loaded");
    Step(1);
    EXPECT_EQ(sdk::mediation().LoadsOf(home->AppOpenAdId), 1) << "never reloaded";
    EXPECT_EQ(Shows(sdk::AdFormat::AppOpen), 1u);
}

// --- Medium rectangle ----------------------------------------------------------------------------

class MediumRectangle : public Network {
protected:
    // The long latency, 128 frames, keeps the start-up load under way while the tests toggle and
    // hide.
    MediumRectangle() : Network(Fill({"mrec"}, 2.0)) {}
};

TEST_F(MediumRectangle, AToggleBeforeTheFirstLoadShowsItWhenItLoads) {
    MakeBoth();
    // The start-up load is still running, so the toggle just leaves a show pending for it.
    menu->ToggleMRecVisibility();
    EXPECT_EQ(sdk::mediation().MRec(menu->MRecAdUnitId)->loads, 1) << "the load under way is not asked again";
    Seconds(2);
    EXPECT_TRUE(menu->isAdShown);
    EXPECT_EQ(Shows(sdk::AdFormat::Mrec), 1u);
}

TEST_F(MediumRectangle, HideMrecBetweenTheToggleAndTheLoadCancelsTheShow) {
    MakeBoth();
    menu->ToggleMRecVisibility();
    menu->HideMrec();
    Seconds(2);
    EXPECT_TRUE(menu->isMrecLoaded);
    EXPECT_FALSE(menu->isAdShown);
    EXPECT_EQ(Shows(sdk::AdFormat::Mrec), 0u);
    menu->ToggleMRecVisibility();  // loaded now: shown at once
    // No frame is stepped between the toggle and this check: a loaded rectangle goes up within the
    // call itself.
    EXPECT_EQ(Shows(sdk::AdFormat::Mrec), 1u);
}

class MediumRectangleNoFill : public Network {
protected:
    MediumRectangleNoFill() : Network(Fill({}, 0)) {}
    // Needs a medium rectangle that has already been requested, since the view is dereferenced
    // unchecked; call it after the start-up frames.
    int Loads() { return sdk::mediation().MRec(menu->MRecAdUnitId)->loads; }
    // Frames until one more medium-rectangle load; -1 past `limit`.
    int FramesUntilNextMrecLoad(int limit) {
        const int before = Loads();
        for (int i = 1; i <= limit; ++i) {
            Step(1);
            if (Loads() > before) return i;
        }
        return -1;
    }
};

TEST_F(MediumRectangleNoFill, ThreeFailuresRetryAfterTwoAndFourSecondsThenStop) {
    MakeBoth(1);
    // The second frame makes the first load, so the retry delays below are measured from it.
    Step(1);
    EXPECT_EQ(Loads(), 1);
    EXPECT_NEAR(FramesUntilNextMrecLoad(5 * 64), 2 * 64, 2);
    EXPECT_NEAR(FramesUntilNextMrecLoad(9 * 64), 4 * 64, 2);
    // 100 s without a load, far beyond the 8 s a further doubling would give, shows that the
    // retries have stopped and are not just waiting longer.
    EXPECT_EQ(FramesUntilNextMrecLoad(100 * 64), -1);
    EXPECT_EQ(menu->retryAttempt, 3);
    EXPECT_TRUE(Contains(NewLog(), "⚠️ Showing fallback panel after retries."));
    // A new toggle asks once more; its failure stops the retries at once.
    menu->ToggleMRecVisibility();
    // The start-up load, two retries and this toggle. The request goes out during the toggle call,
    // before any frame.
    EXPECT_EQ(Loads(), 4);
    EXPECT_EQ(FramesUntilNextMrecLoad(100 * 64), -1);
    EXPECT_EQ(menu->retryAttempt, 4);
}

TEST_F(MediumRectangleNoFill, APauseDelaysTheRetry) {
    MakeBoth(1);
    // One frame makes the load and the next brings its failure, so the retry is already scheduled
    // when the pause begins.
    Step(2);
    EXPECT_EQ(menu->retryAttempt, 1);
    eng().time().timeScale = 0;
    Seconds(20);
    EXPECT_EQ(Loads(), 1);
    eng().time().timeScale = 1;
    EXPECT_NEAR(FramesUntilNextMrecLoad(5 * 64), 2 * 64, 2);
}

// --- Rewarded --------------------------------------------------------------------------------------

class Rewarded : public Network {
protected:
    Rewarded() : Network(Fill({"rewarded"})) {}
};

TEST_F(Rewarded, ARepeatedRevenueReportCountsAgainWithoutPaying) {
    MakeBoth();
    Seconds(0.5);
    auto go = GameObject::Create("MainMenu");
    // The free coins for a watched ad are a menu reward, so the menu component is put in place
    // before the ad pays out.
    go->AddComponent<frontend::MainMenu>();
    keys::Set(keys::Coins, 0);
    HomeScreen::rewardString = "WatchAdCoinsFree";
    home->ShowRewardedAd();
    // 70 frames, past the ad's 64 on screen, so its revenue report and its close have both come
    // in.
    Seconds(1.1);
    EXPECT_EQ(keys::GetInt(keys::Coins), 50);
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
    EXPECT_EQ(HomeScreen::rewardString, "");
    // The kind was emptied on payment, so this second report finds nothing to pay but still raises
    // the reward counter and sends its event.
    Inject("rewarded", "revenue");
    Step(1);
    EXPECT_EQ(keys::GetInt(keys::Coins), 50) << "the kind was already paid";
    EXPECT_EQ(keys::GetInt(keys::Reward), 2);
    int calls = 0;
    for (const auto& e : NewEvents()) calls += e.name == "RewardedAdCalls";
    EXPECT_EQ(calls, 2);
}

TEST_F(Rewarded, TheNextAdLoadsWhenTheShownOneCloses) {
    MakeBoth();
    Seconds(0.5);
    home->ShowRewardedAd();
    // Showing uses up the ad at once; the unit is not ready again until a new load has finished.
    EXPECT_FALSE(sdk::mediation().IsRewardedAdReady(home->RewardedAdUnitId));
    Seconds(1.1);
    EXPECT_EQ(sdk::mediation().LoadsOf(home->RewardedAdUnitId), 2);
    // The reload started at the close, about frame 64, and takes 32 frames; this step ends at 102.
    Seconds(0.5);
    EXPECT_TRUE(sdk::mediation().IsRewardedAdReady(home->RewardedAdUnitId));
}

}  // namespace
}  // namespace ads
