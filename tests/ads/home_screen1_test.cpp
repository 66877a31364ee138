// The menu placements of HomeScreen1: the menu interstitial and its hand-over, and
// the medium rectangle's toggle, pending show, load time-out and bounded retry.
#include "ads/home_screen1.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "game/state_keys.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;
using testing::Params;
using Lines = std::vector<std::string>;

// A menu controller whose interstitial unit holds an ad.
class ReadyHomeScreen1 : public HomeScreen1 {
    CRADLE_COMPONENT(ReadyHomeScreen1)
private:
    // Overriding this one check sends ShowInterstitial down its ready path with no network behind
    // it, so the wait and the count can be tested alone.
    bool InterstitialReady() const override { return true; }
};

CRADLE_REGISTER(ReadyHomeScreen1)
void ReadyHomeScreen1::reflect(engine::Reflection<ReadyHomeScreen1>&) {}

// The tests play the network's part by calling OnMrecLoaded and OnMrecLoadFailed themselves.
// LoadMrec gets no answer of its own here, so it just writes its line and starts the time-out.
class Mrec : public testing::AdsWorld {
protected:
    // Without the mediation network: these drive the handlers directly.
    Mrec() : testing::AdsWorld(testing::NoMediationConfig()) {
        // This has to come before HomeScreen1::instance is read below, because creating the ad
        // object is what sets it.
        MakeAdsManager();
        Step(64);  // the direct network's start-up has come and gone
        Forget();
        menu = HomeScreen1::instance;
    }
    // The cast cuts down to whole frames. Halves and 64ths are exact in binary, so 10 - 1.0 / 64
    // gives exactly 639 frames, the last one before a 10 s limit.
    void Seconds(double s) { Step(static_cast<int>(s * 64)); }
    Ref<HomeScreen1> menu;
};

// With nothing loaded, a toggle leaves showOnLoadRequest set and asks for a load; OnMrecLoaded
// then uses up that request, so one toggle leads to one show.
TEST_F(Mrec, AToggleBeforeTheFirstLoadShowsItOnceItLoads) {
    menu->ToggleMRecVisibility();
    EXPECT_EQ(NewLog(), (Lines{"🕓 MREC not loaded yet — will show when ready.", "📢 Loading MREC..."}));
    EXPECT_TRUE(menu->showOnLoadRequest);
    EXPECT_FALSE(menu->isAdShown);
    menu->OnMrecLoaded();
    EXPECT_EQ(NewLog(), (Lines{"✅ MREC Loaded", "📲 Showing MREC after load (from toggle request)."}));
    EXPECT_TRUE(menu->isAdShown);
    EXPECT_FALSE(menu->showOnLoadRequest);
}

// HideMrec must clear the pending show as well as hide. Otherwise the load that arrives later
// would put up a rectangle the player has already dismissed.
TEST_F(Mrec, HideBeforeTheLoadCancelsThePendingShow) {
    menu->ToggleMRecVisibility();
    menu->HideMrec();
    menu->OnMrecLoaded();
    EXPECT_FALSE(menu->isAdShown);
    EXPECT_TRUE(menu->isMrecLoaded);
    const auto log = NewLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "⏹️ Hiding MREC"), 0) << "nothing was on screen";
}

TEST_F(Mrec, TwoTogglesOnALoadedRectangleShowAndHideIt) {
    // A load with no toggle before it marks the rectangle loaded but leaves it off the screen.
    menu->OnMrecLoaded();
    Forget();
    menu->ToggleMRecVisibility();
    EXPECT_TRUE(menu->isAdShown);
    menu->ToggleMRecVisibility();
    EXPECT_FALSE(menu->isAdShown);
    EXPECT_TRUE(menu->isMrecLoaded) << "a hidden rectangle stays loaded";
    EXPECT_EQ(NewLog(), (Lines{"▶️ Showing MREC...", "⏹️ Hiding MREC"}));
    menu->ToggleMRecVisibility();
    EXPECT_TRUE(menu->isAdShown) << "the next toggle shows it at once";
}

// The delay is two to the number of failures so far: 2 s after the first, 4 s after the second,
// and no retry after the third. The run takes about 6 s, short of the 10 s time-out, so no
// time-out line mixes with the expected ones.
TEST_F(Mrec, ThreeFailuresRetryAfterTwoAndFourSecondsThenStop) {
    menu->LoadMrec();
    Forget();
    menu->OnMrecLoadFailed("NoFill");
    EXPECT_EQ(NewLog(), (Lines{"❌ MREC failed with error code: NoFill", "⏳ Retrying MREC in 2.0s..."}));
    // 127 frames pass in silence, then the 128th brings the retry, which pins the delay to the
    // exact frame.
    Seconds(2 - 1.0 / 64);
    EXPECT_TRUE(NewLog().empty());
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"📢 Loading MREC..."}));

    menu->OnMrecLoadFailed("NoFill");
    EXPECT_EQ(NewLog(), (Lines{"❌ MREC failed with error code: NoFill", "⏳ Retrying MREC in 4.0s..."}));
    Seconds(4);
    EXPECT_EQ(NewLog(), (Lines{"📢 Loading MREC..."}));

    menu->OnMrecLoadFailed("NoFill");
    EXPECT_EQ(NewLog(), (Lines{"❌ MREC failed with error code: NoFill", "⚠️ Showing fallback panel after retries."}));
    EXPECT_FALSE(menu->IsInvoking("LoadMrec"));
    // retryAttempt counts failures, not retries: three failures here, with two retries between
    // them.
    EXPECT_EQ(menu->retryAttempt, 3);

    // A new toggle asks again; its failure ends the retries at once.
    menu->ToggleMRecVisibility();
    // Drops the lines of the toggle itself. The toggle does not reset retryAttempt, so the next
    // failure is the fourth and is already past the limit.
    Forget();
    menu->OnMrecLoadFailed("NoFill");
    EXPECT_FALSE(menu->IsInvoking("LoadMrec"));
    EXPECT_EQ(NewLog().back(), "⚠️ Showing fallback panel after retries.");

    // Only a load resets the count.
    menu->OnMrecLoaded();
    EXPECT_EQ(menu->retryAttempt, 0);
}

TEST_F(Mrec, ARetryWaitsWhileTheGameIsPaused) {
    // A failure counts even with no LoadMrec before it, so this one is the first and schedules a
    // retry in 2 s. No frame runs before the pause, which leaves the full 2 s to wait afterwards.
    menu->OnMrecLoadFailed("NoFill");
    Forget();
    engine::Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_TRUE(NewLog().empty());
    engine::Time::SetTimeScale(1);
    Seconds(2);
    EXPECT_EQ(NewLog(), (Lines{"📢 Loading MREC..."}));
}

// The time-out reports a slow load but does not cancel it: the pending show survives, so a
// rectangle arriving after 30 s still goes up.
TEST_F(Mrec, ALoadThatTakesLongerThanTheTimeOutIsReportedAndStillShown) {
    menu->ToggleMRecVisibility();
    Forget();
    // 639 frames stay silent and the 640th, at 10 s, writes the line.
    Seconds(10 - 1.0 / 64);
    EXPECT_TRUE(NewLog().empty());
    Step(1);
    EXPECT_EQ(NewLog(), (Lines{"⏰ MREC timeout → fallback (if any)."}));
    Seconds(20);
    EXPECT_TRUE(NewLog().empty()) << "reported once";
    menu->OnMrecLoaded();
    EXPECT_TRUE(menu->isAdShown);
}

TEST_F(Mrec, TheTimeOutStandsStillWhileTheGameIsPaused) {
    menu->ToggleMRecVisibility();
    Forget();
    engine::Time::SetTimeScale(0);
    // Three times the limit passes in real time, but at time scale 0 none of it counts, so the
    // full 10 s is still needed after the pause.
    Seconds(30);
    EXPECT_TRUE(NewLog().empty());
    engine::Time::SetTimeScale(1);
    Seconds(10);
    EXPECT_EQ(NewLog(), (Lines{"⏰ MREC timeout → fallback (if any)."}));
}

TEST_F(Mrec, ALoadInTimeStopsTheTimeOutAndANewRequestRestartsIt) {
    menu->LoadMrec();
    Seconds(5);
    menu->LoadMrec();  // restarts the 10 s
    // Now 11 s after the first request but only 6 s after the second, so the restarted time-out
    // has 4 s left when the load arrives.
    Seconds(6);
    menu->OnMrecLoaded();
    Forget();
    // Runs well past those 4 s; a time-out still counting would write its line here.
    Seconds(20);
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(Mrec, ClicksAndRevenueAreOnlyLogged) {
    menu->OnMrecClicked();
    menu->OnMrecRevenuePaid();
    EXPECT_EQ(NewLog(), (Lines{"🖱️ MREC ad clicked", "💰 MREC ad revenue paid"}));
}

TEST_F(Mrec, TheMenuInterstitialWithNoAdGoesToTheDirectNetwork) {
    menu->ShowInterstitial();
    EXPECT_EQ(NewLog(), (Lines{"<color=red>Request: </color> 2"}));
    // 200 frames is over 3 s, longer than the 2 s wait that comes before a ready interstitial is
    // counted, so a count would have shown up by now.
    Step(200);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounterMenu), 0);
}

// The fallback panels: shown in the medium rectangle's place at the time-out or
// after the last retry when a show is pending; hidden when it shows or HideMrec runs.
class MrecFallback : public Mrec {
protected:
    MrecFallback() {
        for (const char* name : {"FallbackA", "FallbackB"}) {
            auto panel = GameObject::Create(name);
            // The panels start inactive, so an active one later can only have been switched on by
            // the controller.
            panel->SetActive(false);
            menu->fallbackPanels.push_back(panel);
        }
    }
    // "shown", "hidden", or "mixed" when the panels differ.
    std::string Panels() const {
        // Both entries are read through their references, so this helper needs both panels to
        // exist.
        const bool a = menu->fallbackPanels[0]->activeSelf(), b = menu->fallbackPanels[1]->activeSelf();
        return a != b ? "mixed" : a ? "shown" : "hidden";
    }
    // Four seconds cover either retry delay, so the reload has run before the next failure.
    // Requests fall at 2 s and 8 s of the 12 s, never 10 s apart, so what the panels do comes from
    // the failures and not from the time-out.
    void FailThrice() {
        for (int i = 0; i < 3; ++i) {
            menu->OnMrecLoadFailed("NoFill");
            Seconds(4);
        }
    }
};

// Declared ahead because FallbackCase takes it in a function pointer, while the class itself needs
// FallbackCase as its parameter type.
class MrecFallbackCases;

struct FallbackCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the fixture and
    // the menu as arguments.
    void (*run)(MrecFallbackCases& t, HomeScreen1& menu);
    const char* panels;       // after `run`
    const char* panelsAfter;  // after the medium rectangle then loads
    // GoogleTest finds this by argument lookup and prints the case name in failures instead of the
    // raw bytes of the struct.
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

class MrecFallbackCases : public MrecFallback, public ::testing::WithParamInterface<FallbackCase> {
public:
    // The table's lambdas are not members, so the protected helpers are opened to them through
    // public forwarders.
    void Seconds(double s) { MrecFallback::Seconds(s); }
    void FailThrice() { MrecFallback::FailThrice(); }
};

TEST_P(MrecFallbackCases, ThePanelsStandInForARequestedRectangleUntilItShowsOrIsHidden) {
    GetParam().run(*this, *menu);
    EXPECT_EQ(Panels(), GetParam().panels);
    // In the rows without a pending show this load puts nothing on screen, and the panels have to
    // stay hidden all the same.
    menu->OnMrecLoaded();
    EXPECT_EQ(Panels(), GetParam().panelsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, MrecFallbackCases,
    ::testing::Values(
        FallbackCase{"TimeOutWithAShowPending",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         m.ToggleMRecVisibility();
                         t.Seconds(10);
                     },
                     "shown", "hidden"},
        FallbackCase{"JustBeforeTheTimeOut",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         m.ToggleMRecVisibility();
                         t.Seconds(10 - 1.0 / 64);
                     },
                     "hidden", "hidden"},
        FallbackCase{"RetriesOverWithAShowPending",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         m.ToggleMRecVisibility();
                         // The pending show outlives the failures; it is what lets the third one
                         // bring up the panels.
                         t.FailThrice();
                     },
                     "shown", "hidden"},
        FallbackCase{"TimeOutWithNoShowPending",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         // A bare LoadMrec asks for no show, so the time-out that follows has no
                         // place to fill and leaves the panels alone.
                         m.LoadMrec();
                         t.Seconds(10);
                     },
                     "hidden", "hidden"},
        FallbackCase{"RetriesOverWithNoShowPending", [](MrecFallbackCases& t, HomeScreen1&) { t.FailThrice(); },
                     "hidden", "hidden"},
        FallbackCase{"HideMrecAfterTheTimeOut",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         m.ToggleMRecVisibility();
                         t.Seconds(10);
                         m.HideMrec();
                     },
                     "hidden", "hidden"},
        FallbackCase{"HideMrecAfterTheRetries",
                     [](MrecFallbackCases& t, HomeScreen1& m) {
                         m.ToggleMRecVisibility();
                         t.FailThrice();
                         m.HideMrec();
                     },
                     "hidden", "hidden"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MrecFallback, ARectangleThatLoadsLaterTakesThePanelsPlaceAndAToggleHidesIt) {
    menu->ToggleMRecVisibility();
    Seconds(10);
    ASSERT_EQ(Panels(), "shown");
    menu->OnMrecLoaded();
    EXPECT_TRUE(menu->isAdShown);
    EXPECT_EQ(Panels(), "hidden");
    // Hiding a rectangle that did load must not bring the panels back: they stand in for a missing
    // ad, not for a dismissed one.
    menu->ToggleMRecVisibility();
    EXPECT_FALSE(menu->isAdShown);
    EXPECT_EQ(Panels(), "hidden");
}

TEST_F(MrecFallback, APanelGoneWithItsSceneIsSkipped) {
    // The dead entry stays in fallbackPanels, so the other panel keeps index 1 and the controller
    // has to step over the empty reference at index 0.
    engine::Destroy(menu->fallbackPanels[0].Get());
    Step(1);
    menu->ToggleMRecVisibility();
    Seconds(10);
    EXPECT_TRUE(menu->fallbackPanels[1]->activeSelf());
    menu->HideMrec();
    EXPECT_FALSE(menu->fallbackPanels[1]->activeSelf());
}

class ReadyMenuInterstitial : public testing::AdsWorld {};

TEST_F(ReadyMenuInterstitial, IsCountedUnderItsOwnKeyAndEvent) {
    auto ads = MakeAdsManager<HomeScreen, ReadyHomeScreen1>();
    auto* menu = ads->GetComponent<ReadyHomeScreen1>();
    auto panel = GameObject::Create("WatchAdPanel");
    panel->SetActive(false);
    menu->watchAdPanel = panel;
    Step(1);
    Forget();
    // The 2 s before the count and the 0.1 s before the panel closes run on real time, so they
    // pass even with the game stopped.
    engine::Time::SetTimeScale(0);
    menu->ShowInterstitial();
    EXPECT_TRUE(panel->activeSelf());
    Step(128);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounterMenu), 1);
    EXPECT_EQ(keys::GetInt(keys::InterstitialCounter), 0);
    const auto events = NewEvents();
    ASSERT_EQ(events.size(), 1u);
    // Names and values are compared letter for letter, and the event name is spelled differently
    // from its Mode value, so tidying either one fails here.
    EXPECT_EQ(events[0].name, "InterstitialMainemnu");
    EXPECT_EQ(events[0].params, Params({{"Mode", "InterstitialMainmenu"}, {"InterstitialCounetrMainMenu", "1"}}));
    // 0.1 s is 6.4 frames, so the seventh frame is the first on which the panel can be gone.
    Step(7);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace ads
