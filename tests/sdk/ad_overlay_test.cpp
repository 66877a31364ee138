// Test ads as UI objects: none while the overlay is off; with it on, a full-screen
// ad of either network shows its overlay above everything while on screen and
// closes by itself after its time, and with closeByPlayer waits for the close
// button, paying a rewarded ad only when watched to the end; banners and the
// medium rectangle appear as boxes at their spot and size while shown.
#include "sdk/ad_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/tap.h"
#include "engine/ui/text.h"
#include "sdk/direct_sdk.h"
#include "sdk/mediation_sdk.h"

namespace sdk {
namespace {

using engine::GameObject;
using nlohmann::json;
using Lines = std::vector<std::string>;

// A power of two, so adding up frames has no rounding error: 32 frames are exactly 0.5 s and 128
// exactly 2 s. The frame counts below rely on this to hit the moment an ad loads or ends.
constexpr double kDt = 1.0 / 64;
constexpr int kLatency = 32;  // 0.5 s
constexpr int kShow = 128;    // 2 s

enum class Mode { Headless, Overlay, CloseByPlayer };

// Runs one engine per test with every ad request set to fill. Tests of this class itself get the
// overlay mode by the default argument; the two derived fixtures only pass another mode.
class Overlay : public ::testing::Test {
protected:
    explicit Overlay(Mode mode = Mode::Overlay) : eng_(Config(mode)) {}

    static engine::EngineConfig Config(Mode mode) {
        engine::EngineConfig c;
        c.logToStderr = false;
        json ads = {{"latency", 0.5},
                    {"showSeconds", 2.0},
                    {"mediation", {{"interstitial", "fill"}, {"rewarded", "fill"}, {"mrec", "fill"}, {"banner", "fill"}}},
                    {"direct", {{"interstitial", "fill"}, {"rewarded", "fill"}, {"banner", "fill"}}}};
        if (mode == Mode::Overlay) ads["overlay"] = true;
        // Only this flag is written, not "overlay": closing by the player switches the overlay on
        // by itself, and the tests of this mode depend on that.
        if (mode == Mode::CloseByPlayer) ads["closeByPlayer"] = true;
        c.raw = json{{"ads", ads}};
        return c;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng_.Frame(kDt);
    }

    // The persistent roots named `name`.
    std::vector<GameObject*> Roots(const std::string& name) {
        std::vector<GameObject*> out;
        // A root already marked destroyed is skipped even if the scene still lists it, so the
        // tests see it as gone.
        for (const auto& root : eng_.persistentScene().roots())
            if (root->name() == name && !root->IsDestroyed()) out.push_back(root.get());
        return out;
    }
    GameObject* TheOverlay() {
        auto roots = Roots("TestAdOverlay");
        // Two overlays give null just like none, so a test that gets one has also shown that it is
        // the only one.
        return roots.size() == 1 ? roots[0] : nullptr;
    }
    static std::string TextAt(GameObject& root, const char* path) {
        GameObject* go = root.Find(path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }

    // A direct rewarded ad, loaded and shown; its notifications go to `heard`.
    std::shared_ptr<direct::RewardedAd> ShowDirectRewarded() {
        std::shared_ptr<direct::RewardedAd> ad;
        direct::RewardedAd::Load("unit-r", {}, [&ad](std::shared_ptr<direct::RewardedAd> a, const auto&) { ad = a; });
        // The ad arrives through the callback only after the configured latency, 32 / 64 = 0.5 s,
        // so the frames must run before `ad` is looked at.
        Step(kLatency);
        // An ASSERT cannot be used in a function that returns a value, hence the EXPECT with a
        // return of null after it.
        EXPECT_TRUE(ad);
        if (!ad) return nullptr;
        ad->OnAdFullScreenContentClosed = [this] { heard.push_back("closed"); };
        ad->Show([this](const direct::Reward&) { heard.push_back("reward"); });
        shownAd = ad;  // the game holds its ad while it is on screen
        return ad;
    }
    // A mediation rewarded ad, loaded and shown; its notifications go to `heard`.
    void ShowMediationRewarded() {
        // These notifications belong to the network's rewarded format as a whole, not to one ad
        // object as in the direct network, so they are added before the ad is even loaded.
        auto& n = mediation().rewarded;
        n.receivedReward.Add([this](const std::string&, const MediationReward&, const MediationAdInfo&) {
            heard.push_back("reward");
        });
        n.revenuePaid.Add([this](const std::string&, const MediationAdInfo&) { heard.push_back("revenue"); });
        n.hidden.Add([this](const std::string&, const MediationAdInfo&) { heard.push_back("closed"); });
        mediation().LoadRewardedAd("m-rewarded");
        Step(kLatency);
        ASSERT_TRUE(mediation().IsRewardedAdReady("m-rewarded"));
        mediation().ShowRewardedAd("m-rewarded");
    }

    // Members are destroyed in reverse order, so the held ad and `heard` go first, while the
    // engine still exists. Keep the engine declared before them.
    engine::Engine eng_;
    Lines heard;
    std::shared_ptr<direct::FullScreenAd> shownAd;
};

class Headless : public Overlay {
protected:
    Headless() : Overlay(Mode::Headless) {}
};

class ClosedByPlayer : public Overlay {
protected:
    ClosedByPlayer() : Overlay(Mode::CloseByPlayer) {}
};

TEST_F(Headless, NoUiObjectIsMadeAndTheAdClosesByItselfWatched) {
    ShowDirectRewarded();
    auto view = direct::BannerView::Create("unit-b", direct::BannerSize::Banner(), direct::AdPosition::Top);
    view->LoadAd({});
    // The banner loads during the ad's 2 s, since its latency is 0.5 s. It counts as visible below
    // although no box is made for it.
    Step(kShow);
    EXPECT_EQ(heard, (Lines{"reward", "closed"}));
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(Roots("TestAdOverlay").empty());
    EXPECT_TRUE(Roots("TestAdBanners").empty());
}

TEST_F(Overlay, TheFullScreenTestAdNamesItsNetworkAndFormatCountsDownAndClosesByItself) {
    ShowDirectRewarded();
    GameObject* overlay = TheOverlay();
    ASSERT_NE(overlay, nullptr);
    // The last root is the one drawn on top, so the overlay has to be at the end of the list, not
    // merely in it.
    EXPECT_EQ(eng_.persistentScene().roots().back().get(), overlay) << "drawn above everything";
    ASSERT_TRUE(overlay->rect);
    EXPECT_EQ(overlay->rect->size.x, 1280);
    EXPECT_EQ(overlay->rect->size.y, 720);
    EXPECT_EQ(TextAt(*overlay, "Title"), "Test ad");
    EXPECT_EQ(TextAt(*overlay, "Network"), "Direct network");
    EXPECT_EQ(TextAt(*overlay, "Format"), "Rewarded video");
    EXPECT_EQ(TextAt(*overlay, "Countdown"), "Ends in 2 s");
    EXPECT_FALSE(overlay->Find("CloseButton")->activeSelf()) << "headless nobody closes it";
    // 65 frames are about 1.016 s, which leaves about 0.984 s and reads as 1 s. The 64 frames
    // after that make 129, one past the ad's 128.
    Step(kShow / 2 + 1);
    EXPECT_EQ(TextAt(*overlay, "Countdown"), "Ends in 1 s");
    Step(kShow / 2);
    EXPECT_EQ(heard, (Lines{"reward", "closed"}));
    // The overlay outlives the closed notification until the next frame, so this step is needed
    // before looking for it.
    Step(1);
    EXPECT_TRUE(Roots("TestAdOverlay").empty()) << "gone with its ad";
}

TEST_F(Overlay, AMediationAdShowsItsOwnNetwork) {
    ShowMediationRewarded();
    GameObject* overlay = TheOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(TextAt(*overlay, "Network"), "Mediation network");
    EXPECT_EQ(TextAt(*overlay, "Format"), "Rewarded video");
    Step(kShow);
    // Revenue is reported between the reward and the closing; the direct network's list has no
    // such entry.
    EXPECT_EQ(heard, (Lines{"reward", "revenue", "closed"}));
    Step(1);
    EXPECT_EQ(TheOverlay(), nullptr);
}

TEST_F(Overlay, AnAdDestroyedOnScreenTakesItsOverlayWithIt) {
    auto ad = ShowDirectRewarded();
    ASSERT_NE(TheOverlay(), nullptr);
    ad->Destroy();
    Step(1);
    EXPECT_EQ(TheOverlay(), nullptr);
    // Running through the whole show time proves that a destroyed ad neither pays nor reports its
    // closing later on.
    Step(kShow);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ClosedByPlayer, AnInterstitialStaysUntilItsCloseButtonIsPressedAfterTheCountdown) {
    std::shared_ptr<direct::InterstitialAd> ad;
    direct::InterstitialAd::Load("unit-i", {}, [&ad](std::shared_ptr<direct::InterstitialAd> a, const auto&) { ad = a; });
    Step(kLatency);
    ASSERT_TRUE(ad);
    ad->OnAdFullScreenContentClosed = [this] { heard.push_back("closed"); };
    ad->Show();
    GameObject* overlay = TheOverlay();
    ASSERT_NE(overlay, nullptr);
    GameObject* close = overlay->Find("CloseButton");
    // One frame leaves 2 - 1/64 s, which still reads as 2 s. The wording is "Close in" here, while
    // an ad that closes by itself says "Ends in".
    Step(1);
    EXPECT_EQ(TextAt(*overlay, "Countdown"), "Close in 2 s");
    EXPECT_FALSE(close->activeSelf()) << "not before the countdown is over";
    // A tap on the inactive button reports false, so the interstitial cannot be left early.
    EXPECT_FALSE(engine::TapObject(*close));
    // 640 frames are 10 s, five times the show time, so an ad that still closed by itself would
    // have done so.
    Step(kShow * 5);
    EXPECT_TRUE(ad->onScreen()) << "it waits for the player";
    EXPECT_TRUE(close->activeSelf());
    EXPECT_EQ(TextAt(*overlay, "CloseButton/Text"), "Close");
    EXPECT_TRUE(engine::TapObject(*close));
    EXPECT_TRUE(heard.empty()) << "the network hears of it in the next frame";
    // The tap only asks for the closing: this frame delivers the notification, and the one after
    // it removes the overlay.
    Step(1);
    EXPECT_EQ(heard, (Lines{"closed"}));
    Step(1);
    EXPECT_EQ(TheOverlay(), nullptr);
}

// A rewarded ad of either network: skipped during the countdown it closes unpaid;
// closed after it, it pays first.
struct PlayerCase {
    const char* name;
    bool mediation;
    // Counted from the moment the ad is shown, with 128 frames as its full time.
    int framesBeforeClose;
    // What must arrive after the tap, in this order; anything heard earlier is cleared before it.
    Lines heard;
    const char* buttonText;
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PlayerCloses : public ClosedByPlayer, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(PlayerCloses, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    if (GetParam().mediation) ShowMediationRewarded();
    else ShowDirectRewarded();
    heard.clear();
    GameObject* overlay = TheOverlay();
    ASSERT_NE(overlay, nullptr);
    Step(GetParam().framesBeforeClose);
    GameObject* close = overlay->Find("CloseButton");
    EXPECT_TRUE(close->activeSelf()) << "a rewarded ad can always be left";
    EXPECT_EQ(TextAt(*overlay, "CloseButton/Text"), GetParam().buttonText);
    EXPECT_TRUE(heard.empty() || heard == Lines{"revenue"}) << "nothing paid before the player closes it";
    heard.clear();
    ASSERT_TRUE(engine::TapObject(*close));
    // One frame for the notifications and one for removing the overlay, as with the interstitial.
    Step(2);
    // The list was emptied just before the tap, so for the watched mediation ad the revenue too
    // has to come after the tap, between reward and closing.
    EXPECT_EQ(heard, GetParam().heard);
    EXPECT_EQ(TheOverlay(), nullptr);
    // Another 4 s go past the ad's own end, where a second reward or closing would show up.
    Step(kShow * 2);
    EXPECT_EQ(heard, GetParam().heard) << "nothing more arrives";
}

// Half the time is 64 frames, with 1 s still to go, so the button says "Skip" and nothing is paid.
// 129 frames are just past the end, so it says "Close" and the reward comes first.
INSTANTIATE_TEST_SUITE_P(
    Both, PlayerCloses,
    ::testing::Values(PlayerCase{"DirectSkipped", false, kShow / 2, {"closed"}, "Skip"},
                      PlayerCase{"DirectWatched", false, kShow + 1, {"reward", "closed"}, "Close"},
                      PlayerCase{"MediationSkipped", true, kShow / 2, {"closed"}, "Skip"},
                      PlayerCase{"MediationWatched", true, kShow + 1, {"reward", "revenue", "closed"}, "Close"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosedByPlayer, TheCloseButtonRunsAnOrdinaryActionList) {
    ShowDirectRewarded();
    GameObject* overlay = TheOverlay();
    ASSERT_NE(overlay, nullptr);
    auto* button = overlay->Find("CloseButton")->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.calls.size(), 1u);
    // The button reaches the overlay through a call given by name, so renaming that call without
    // changing the button's entry would break the closing.
    EXPECT_EQ(button->onClick.calls[0].call, "TestAdOverlay.Close");
    EXPECT_EQ(button->onClick.calls[0].target.Get(), overlay);
}

// Banners and the medium rectangle of both networks as boxes at their spot and size.
TEST_F(Overlay, BannersAndTheMediumRectangleAreBoxesWhileShown) {
    auto view = direct::BannerView::Create("cradle/banner-0", direct::BannerSize::Leaderboard(),
                                           direct::AdPosition::Bottom);
    view->LoadAd({});
    // The rectangle needs its own show call after loading, while the banner appears once loaded
    // without one.
    mediation().CreateMRec("m-mrec", MediationPosition::BottomLeft);
    mediation().LoadMRec("m-mrec");
    Step(kLatency);
    mediation().ShowMRec("m-mrec");
    const auto roots = Roots("TestAdBanners");
    // Both networks share a single root, with one child for each box.
    ASSERT_EQ(roots.size(), 1u);
    GameObject& boxes = *roots[0];
    ASSERT_EQ(boxes.children().size(), 2u);

    // A box is named after network, format and ad unit. The slash of "cradle/banner-0" turns into
    // an underscore, since Find reads a slash as a step down to a child.
    GameObject* banner = boxes.Find("direct-banner-cradle_banner-0");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->rect);
    EXPECT_EQ(banner->rect->size.x, 728);
    EXPECT_EQ(banner->rect->size.y, 90);
    // Anchors run from 0 to 1 with y = 0 at the bottom, so (0.5, 0) is the middle of the lower
    // edge and the (0, 0) further down is the lower left corner.
    EXPECT_EQ(banner->rect->anchorMin.x, 0.5f);
    EXPECT_EQ(banner->rect->anchorMin.y, 0.0f);
    EXPECT_EQ(TextAt(*banner, "Text"), "Test banner");

    GameObject* mrec = boxes.Find("mediation-mrec-m-mrec");
    ASSERT_NE(mrec, nullptr);
    EXPECT_EQ(mrec->rect->size.x, 300);
    EXPECT_EQ(mrec->rect->size.y, 250);
    EXPECT_EQ(mrec->rect->anchorMin.x, 0.0f);
    EXPECT_EQ(mrec->rect->anchorMin.y, 0.0f);

    view->Hide();
    mediation().HideMRec("m-mrec");
    // Hiding takes effect with the next frame. Only the boxes go; their root stays, so `boxes` can
    // still be used.
    Step(1);
    EXPECT_TRUE(boxes.children().empty());
    view->Show();
    // The box is back without a frame in between. It is looked up by name again because the
    // earlier pointer belonged to the box that was removed.
    EXPECT_NE(boxes.Find("direct-banner-cradle_banner-0"), nullptr) << "shown again";
}

// The screen tests read only the rewarded format's words, so the other three formats are covered
// here alone.
TEST_F(Overlay, TheWordsOfEveryFormat) {
    EXPECT_EQ(OverlayFormatText(AdFormat::Interstitial), "Interstitial");
    EXPECT_EQ(OverlayFormatText(AdFormat::Rewarded), "Rewarded video");
    EXPECT_EQ(OverlayFormatText(AdFormat::RewardedInterstitial), "Rewarded interstitial");
    EXPECT_EQ(OverlayFormatText(AdFormat::AppOpen), "App open");
    EXPECT_EQ(OverlayNetworkText(AdNetwork::Direct), "Direct network");
    EXPECT_EQ(OverlayNetworkText(AdNetwork::Mediation), "Mediation network");
}

TEST(AdOverlaySettings, TheFlagsComeFromTheRunConfigOrTheDesktopGame) {
    engine::EngineConfig c;
    c.logToStderr = false;
    c.raw = json{{"ads", {{"overlay", "yes"}}}};
    engine::Engine eng(c);
    // Taken after the engine is made, because the settings read here come from that engine's run
    // config.
    AdWorld& world = adWorld();
    EXPECT_FALSE(world.overlay()) << "not a boolean: ignored";
    EXPECT_FALSE(world.closeByPlayer());
    world.SetCloseByPlayer(true);
    // The overlay's own flag was never set: overlay() answers true because of closing by the
    // player. The reverse does not hold, as the last two checks show.
    EXPECT_TRUE(world.overlay()) << "closing by the player needs the overlay";
    world.SetCloseByPlayer(false);
    world.SetOverlay(true);
    EXPECT_TRUE(world.overlay());
    EXPECT_FALSE(world.closeByPlayer());
}

}  // namespace
}  // namespace sdk
