/*
 * Requests, stores and shows full-screen ads for a single live component and routes what they earn
 * into the game's reward code. A request reads its slot from a static counter, empties that slot
 * and starts a load whose callback fills it again and attaches the ad's notifications. Showing
 * takes the lowest ready slot, and the ad is also listed in onScreen_, so its slot can be refilled
 * while it is still displayed. Callbacks hold the manager through a Ref and check Live() first,
 * because a load or a display can outlast the component. Units and the consent value must be in
 * place before the first request, which is why Awake() fills the units and Start() reads consent
 * before loading.
 */
#include "ads/direct_ads_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "ads/home_screen.h"
#include "ads/reward_dispatch.h"
#include "ads/single_instance.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "frontend/main_menu.h"
#include "game/state_keys.h"
#include "sdk/ad_settings.h"
#include "sdk/analytics.h"

namespace ads {

CRADLE_REGISTER(DirectAdsManager)

void DirectAdsManager::reflect(engine::Reflection<DirectAdsManager>& r) {
    // Pairs each member with the text name it is reached by. State that exists just at run time,
    // such as the loaded ads, onScreen_ and analyticsApp, is left out.
    r.staticField("instance", &DirectAdsManager::instance)
        .staticField("intersNo", &DirectAdsManager::intersNo)
        .staticField("rewardBasedVideoNo", &DirectAdsManager::rewardBasedVideoNo)
        .staticField("rewardInterBasedVideoNo", &DirectAdsManager::rewardInterBasedVideoNo)
        .field("ANDROID_InterstitialId0", &DirectAdsManager::ANDROID_InterstitialId0)
        .field("ANDROID_InterstitialId1", &DirectAdsManager::ANDROID_InterstitialId1)
        .field("ANDROID_InterstitialId2", &DirectAdsManager::ANDROID_InterstitialId2)
        .field("ANDROID_RewardedIdMy0", &DirectAdsManager::ANDROID_RewardedIdMy0)
        .field("ANDROID_RewardedIdMy1", &DirectAdsManager::ANDROID_RewardedIdMy1)
        .field("ANDROID_RewardedIdMy2", &DirectAdsManager::ANDROID_RewardedIdMy2)
        .field("ANDROID_RewardedInterstitialId0", &DirectAdsManager::ANDROID_RewardedInterstitialId0)
        .field("testAds", &DirectAdsManager::testAds)
        .field("loadingAdvertPanel", &DirectAdsManager::loadingAdvertPanel)
        .field("statusText", &DirectAdsManager::statusText)
        .field("OnAdLoadedEvent", &DirectAdsManager::OnAdLoadedEvent)
        .field("OnAdFailedToLoadEvent", &DirectAdsManager::OnAdFailedToLoadEvent)
        .field("OnAdOpeningEvent", &DirectAdsManager::OnAdOpeningEvent)
        .field("OnAdClosedEvent", &DirectAdsManager::OnAdClosedEvent)
        .field("NpaValue", &DirectAdsManager::NpaValue)
        .staticField("bannerNo", &DirectAdsManager::bannerNo)
        .staticField("openAdCounter", &DirectAdsManager::openAdCounter)
        .staticField("TIMEOUT", &DirectAdsManager::TIMEOUT)
        .field("ANDROID_BannerId0", &DirectAdsManager::ANDROID_BannerId0)
        .field("ANDROID_BannerId1", &DirectAdsManager::ANDROID_BannerId1)
        .field("ANDROID_BannerId2", &DirectAdsManager::ANDROID_BannerId2)
        .field("bannerAdsize", &DirectAdsManager::bannerAdsize)
        .field("bannerAdPosition", &DirectAdsManager::bannerAdPosition)
        .field("bannerBack", &DirectAdsManager::bannerBack)
        .field("watchAdPanel", &DirectAdsManager::watchAdPanel)
        .field("watchAdPanelText", &DirectAdsManager::watchAdPanelText)
        .field("isTollvik", &DirectAdsManager::isTollvik)
        .field("isMarrowind", &DirectAdsManager::isMarrowind)
        .field("MoreGamesLink", &DirectAdsManager::MoreGamesLink)
        .field("rewardCoinsOnAd", &DirectAdsManager::rewardCoinsOnAd)
        .field("_expireTime", &DirectAdsManager::_expireTime)
        .op("ShowInterstitial", &DirectAdsManager::ShowInterstitial)
        .op("RequestInterstitial", &DirectAdsManager::RequestInterstitial)
        .op("ShowRewardBasedVideo", &DirectAdsManager::ShowRewardBasedVideo)
        .op("WatchAd", &DirectAdsManager::WatchAd)
        .op("RequestRewardedVideo", &DirectAdsManager::RequestRewardedVideo)
        .op("RequestRewardedInterstitialVideo", &DirectAdsManager::RequestRewardedInterstitialVideo)
        .op("OneParamAnalyticsFunc", &DirectAdsManager::OneParamAnalyticsFunc)
        .op("TwoParamAnalyticsFunc", &DirectAdsManager::TwoParamAnalyticsFunc)
        .op("ThreeParamAnalyticsFunc", &DirectAdsManager::ThreeParamAnalyticsFunc)
        .op("PrintStatus", &DirectAdsManager::PrintStatus)
        .op("AllRewardsOnWatchingRewardedAds", &DirectAdsManager::AllRewardsOnWatchingRewardedAds)
        .op("GiveReward", &DirectAdsManager::GiveReward)
        .op("LoadAd", &DirectAdsManager::LoadAd)
        .op("ShowAd", &DirectAdsManager::ShowAd)
        .op("DestroyAd", &DirectAdsManager::DestroyAd)
        .op("BannerRequest_AppOpenShow", &DirectAdsManager::BannerRequest_AppOpenShow)
        .op("RequestBanner", &DirectAdsManager::RequestBanner)
        .op("ShowBannerAd", &DirectAdsManager::ShowBannerAd)
        .op("HideBannerAd", &DirectAdsManager::HideBannerAd)
        .op("DestroyBannerAd", &DirectAdsManager::DestroyBannerAd)
        .op("WatchAdPanelFunc", &DirectAdsManager::WatchAdPanelFunc)
        .op("MoreGames", &DirectAdsManager::MoreGames);
}

namespace {

// Must equal the length of the interstitial and rewardedAd arrays, which the loops below index
// with it. The unit lookups spell out the same three slots by hand, so a fourth slot would need
// changes there too.
constexpr int kSlots = 3;  // interstitial and rewarded slots 0, 1, 2

// The slot counters are public statics that are also reflected, so they can hold a value no slot
// has. A counter of 3 or -1 makes a request return early instead of indexing outside the array.
bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }

// Used for log lines only.
std::string SlotText(int slot) { return game::keys::Decimal(slot); }

// A reward amount as the network reports it: shortest text, "10" for 10.0.
std::string AmountText(double amount) {
    // The shortest form of a double takes at most 24 characters, so 32 always fit and the error
    // code of to_chars needs no check. No terminator is written, which is why the string is built
    // from the two ends.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, amount).ptr;
    return std::string(buffer, end);
}

// "{0} (currency: {1}, value: {2}" as the network's paid lines are written.
std::string PaidLine(const char* what, const sdk::direct::AdValue& v) {
    return std::string(what) + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.value);
}

using sdk::direct::AdError;
using sdk::direct::AdValue;
using sdk::direct::FullScreenAd;
using sdk::direct::InterstitialAd;
using sdk::direct::Reward;
using sdk::direct::RewardedAd;
using sdk::direct::RewardedInterstitialAd;
using Self = engine::Ref<DirectAdsManager>;

}  // namespace

// The claim reports nothing here, so IsInstance() is asked afterwards whether this component won
// it. A duplicate leaves its unit fields as they were.
void DirectAdsManager::Awake() {
    ClaimInstance(*this);
    if (IsInstance(*this)) UseUnitSettings();
}

// Each field is handed over by reference and completed in place, so a unit set in the scene wins
// over the build's setting. This has to happen before Start(), whose first requests already read
// the fields. The app-open unit is absent because it is a constant.
void DirectAdsManager::UseUnitSettings() {
    sdk::UseAdSetting(ANDROID_InterstitialId0, {"direct", "units", "interstitial0"});
    sdk::UseAdSetting(ANDROID_InterstitialId1, {"direct", "units", "interstitial1"});
    sdk::UseAdSetting(ANDROID_InterstitialId2, {"direct", "units", "interstitial2"});
    sdk::UseAdSetting(ANDROID_RewardedIdMy0, {"direct", "units", "rewarded0"});
    sdk::UseAdSetting(ANDROID_RewardedIdMy1, {"direct", "units", "rewarded1"});
    sdk::UseAdSetting(ANDROID_RewardedIdMy2, {"direct", "units", "rewarded2"});
    sdk::UseAdSetting(ANDROID_RewardedInterstitialId0, {"direct", "units", "rewardedInterstitial0"});
    sdk::UseAdSetting(ANDROID_BannerId0, {"direct", "units", "banner0"});
    sdk::UseAdSetting(ANDROID_BannerId1, {"direct", "units", "banner1"});
    sdk::UseAdSetting(ANDROID_BannerId2, {"direct", "units", "banner2"});
}

void DirectAdsManager::Start() {
    // A duplicate stops here, so the ad and analytics services are not started twice and its slots
    // stay empty.
    if (!IsInstance(*this)) return;
    engine::device().SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    // Request() copies NpaValue into every ad request built from it, so it is read before the
    // first load below. A consent value stored later is not picked up by requests until NpaValue
    // itself changes.
    NpaValue = game::keys::GetInt(game::keys::Npa);
    sdk::direct::DirectAds::SetiOSAppPauseOnBackground(true);
    sdk::direct::DirectAds::Initialize(
        [](const sdk::direct::InitializationStatus&) { engine::Log("Direct ads SDK initialized."); });
    // RequestInterstitial() takes its slot from intersNo rather than from an argument, so the
    // counter is moved before each call. It is left at 2, the slot that ShowInterstitial() asks
    // for again if nothing is ready and no show has moved the counter since.
    for (int slot = 0; slot < kSlots; ++slot) {
        intersNo = slot;
        RequestInterstitial(false);
    }
    LoadAd();
    // Same pattern as the interstitials: one load per slot, and rewardBasedVideoNo ends at 2.
    for (int slot = 0; slot < kSlots; ++slot) {
        rewardBasedVideoNo = slot;
        RequestRewardedVideo();
    }
    RequestRewardedInterstitialVideo();
    // The check answers later, so the callback carries a Ref instead of a bare pointer. Collection
    // is switched on whatever the outcome; only analyticsApp depends on the status, and it stays
    // empty when a dependency is missing.
    sdk::analytics().CheckDependencies([self = Self(this)](sdk::DependencyStatus status) {
        sdk::analytics().SetCollectionEnabled(true);
        if (status != sdk::DependencyStatus::Available) {
            engine::LogError(std::string("Could not resolve all analytics dependencies: ") +
                             sdk::DependencyStatusName(status));
            return;
        }
        if (DirectAdsManager* live = self.Live()) live->analyticsApp = sdk::Analytics::DefaultApp();
    });
}

// Any slot other than 0 and 1 yields the third unit, so the range check belongs to the caller, as
// RequestInterstitial() does it. testAds is not consulted for interstitials.
const std::string& DirectAdsManager::InterstitialUnit(int slot) const {
    return slot == 0 ? ANDROID_InterstitialId0 : slot == 1 ? ANDROID_InterstitialId1 : ANDROID_InterstitialId2;
}

const std::string& DirectAdsManager::RewardedUnit(int slot) const {
    // The function returns a reference, so the test unit needs a string that outlives the call; a
    // temporary would dangle.
    static const std::string kTest = sdk::direct::kTestRewardedUnit;
    if (testAds) return kTest;
    return slot == 0 ? ANDROID_RewardedIdMy0 : slot == 1 ? ANDROID_RewardedIdMy1 : ANDROID_RewardedIdMy2;
}

// --- Ads on screen ----------------------------------------------------------------

void DirectAdsManager::MarkOnScreen(const std::shared_ptr<FullScreenAd>& ad) {
    // Called just before Show(), so that a failure reported at once already finds the ad in the
    // list. An ad is listed once even if it is shown twice, which lets a single OffScreen() remove
    // it. A null ad is ignored.
    if (ad && !IsOnScreen(ad.get())) onScreen_.push_back(ad);
}

bool DirectAdsManager::IsOnScreen(const FullScreenAd* ad) const {
    return std::any_of(onScreen_.begin(), onScreen_.end(), [ad](const auto& p) { return p.get() == ad; });
}

// Decides who destroys an ad that has left the screen. A rewarded ad shown from slot 0 loses the
// slot to the next request straight away, so this is false at closing and OffScreen() destroys it.
// An interstitial closed within 3 seconds of its show is still in its slot, so this is true and
// the later Release() destroys it.
bool DirectAdsManager::HeldInSlot(const FullScreenAd* ad) const {
    for (const auto& p : interstitial)
        if (p.get() == ad) return true;
    for (const auto& p : rewardedAd)
        if (p.get() == ad) return true;
    return rewardedInterstitialAd0.get() == ad || _appOpenAd.get() == ad;
}

// The ad has closed or failed to show: an ad whose slot let it go while it was
// on screen is released now.
void DirectAdsManager::OffScreen(const FullScreenAd* ad) {
    // Only the address is compared; the pointer passed in is not dereferenced. An ad that is not
    // listed, for example after a second notification for the same display, is simply ignored.
    auto it = std::find_if(onScreen_.begin(), onScreen_.end(), [ad](const auto& p) { return p.get() == ad; });
    if (it == onScreen_.end()) return;
    // A second show of an ad already up fails while the first display goes on.
    if ((*it)->onScreen()) return;
    // The reference is moved out before the entry is erased, since the list may hold the last
    // owner. The ad thus lives until the end of this function and can still be destroyed properly.
    std::shared_ptr<FullScreenAd> kept = std::move(*it);
    onScreen_.erase(it);
    if (!HeldInSlot(kept.get())) kept->Destroy();
}

// --- Interstitial -----------------------------------------------------------------

void DirectAdsManager::ShowInterstitial() {
    // Lower slots come first: with slot 0 empty and slots 1 and 2 ready, slot 1 is shown and slot
    // 2 is kept for a later call.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!interstitial[slot] || !interstitial[slot]->CanShowAd()) continue;
        // The ad stays in its slot during the routine's opening wait, so a second call within that
        // time starts another routine for the same slot. With calls at 0 s and 1 s the shows fall
        // at 2 s and 3 s, and OffScreen() has to cope with the second one failing while the first
        // is displayed.
        StartRoutine(ShowInterstitialSlot(slot));
        engine::Log("<color=red>Show: </color> " + SlotText(slot));
        return;
    }
    // Only the one slot named by intersNo is requested, and nothing is shown by this call once the
    // load completes.
    RequestInterstitial(false);
}

// Runs on a fixed timetable, not on the ad's notifications: panel on at 0 s, show at 2 s, panel
// off at 3 s, new request at 5 s. The request may therefore come while the ad is still up, which
// the on-screen list allows for.
engine::Routine DirectAdsManager::ShowInterstitialSlot(int slot) {
    if (loadingAdvertPanel) loadingAdvertPanel->SetActive(true);
    co_await engine::WaitRealtime{2.0f};
    // The slot is read again after the wait because a request may have emptied or refilled it. If
    // it is empty nothing is shown, but the panel is still hidden and the slot still requested.
    // The local copy keeps the ad alive during Show().
    if (auto ad = interstitial[slot]) {
        MarkOnScreen(ad);
        ad->Show();
    }
    co_await engine::WaitRealtime{1.0f};
    if (loadingAdvertPanel) loadingAdvertPanel->SetActive(false);
    co_await engine::WaitRealtime{2.0f};
    // Set immediately before the request because other code may have moved the counter during the
    // waits.
    intersNo = slot;
    RequestInterstitial(false);
}

void DirectAdsManager::RequestInterstitial(bool /*showInstantly*/) {
    if (!IsSlot(intersNo)) return;
    // Copied because the counter can change before the load finishes: Start() has three loads
    // under way, and each callback must fill its own slot.
    const int slot = intersNo;
    engine::Log("<color=red>Request: </color> " + SlotText(slot));
    // The slot stays empty while loading, so ShowInterstitial() passes over it. An ad still on
    // screen is only let go here, not destroyed.
    Release(interstitial[slot]);
    InterstitialAd::Load(InterstitialUnit(slot), Request(),
                         [self = Self(this), slot](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& error) {
                             DirectAdsManager* me = self.Live();
                             if (!me) {
                                 // With the manager gone nobody else would own the loaded ad, so
                                 // it is destroyed on the spot.
                                 if (ad) ad->Destroy();
                                 return;
                             }
                             // A failed load is reported and not retried; the slot waits for the
                             // next request.
                             if (error) {
                                 me->PrintStatus("Interstitial ad failed to load with error: " + error->GetMessage());
                                 return;
                             }
                             if (!ad) {
                                 me->PrintStatus("Interstitial ad failed to load.");
                                 return;
                             }
                             me->PrintStatus("Interstitial ad loaded.");
                             // Two loads for one slot can overlap, so an earlier one may have
                             // filled it since the request emptied it. Releasing again destroys
                             // that ad instead of dropping it; the last load to finish wins.
                             me->Release(me->interstitial[slot]);
                             me->interstitial[slot] = ad;
                             me->RegisterInterstitial(ad);
                         });
}

void DirectAdsManager::RegisterInterstitial(const std::shared_ptr<InterstitialAd>& ad) {
    const Self self(this);
    // A plain pointer used as an identity for OffScreen(). Capturing the shared pointer in the
    // ad's own callbacks would make the ad own itself, and it would not be freed while they are
    // set.
    const FullScreenAd* key = ad.get();
    ad->OnAdFullScreenContentOpened = [self] {
        if (auto* me = self.Live()) {
            me->PrintStatus("Interstitial ad opening.");
            me->OnAdOpeningEvent.Invoke();
        }
    };
    // Listeners run before OffScreen(), so the ad still exists for them. No new load starts here;
    // the refill comes from ShowInterstitialSlot().
    ad->OnAdFullScreenContentClosed = [self, key] {
        if (auto* me = self.Live()) {
            me->PrintStatus("Interstitial ad closed.");
            me->OnAdClosedEvent.Invoke();
            me->OffScreen(key);
        }
    };
    ad->OnAdImpressionRecorded = [self] {
        if (auto* me = self.Live()) me->PrintStatus("Interstitial ad recorded an impression.");
    };
    ad->OnAdClicked = [self] {
        if (auto* me = self.Live()) me->PrintStatus("Interstitial ad recorded a click.");
    };
    // A failed show produces no closing step of its own here, so the ad has to be taken off the
    // list at this point too.
    ad->OnAdFullScreenContentFailed = [self, key](const AdError& e) {
        if (auto* me = self.Live()) {
            me->PrintStatus("Interstitial ad failed to show with error: " + e.GetMessage());
            me->OffScreen(key);
        }
    };
    ad->OnAdPaid = [self](const AdValue& v) {
        if (auto* me = self.Live()) me->PrintStatus(PaidLine("Interstitial ad received a paid event.", v));
    };
}

// --- Rewarded ---------------------------------------------------------------------

void DirectAdsManager::ShowRewardBasedVideo() { ShowRewarded(false); }

// Differs from ShowRewardBasedVideo() only in the flag, which picks what the finished video pays:
// rewardCoinsOnAd coins here, the pending reward kind there.
void DirectAdsManager::WatchAd() { ShowRewarded(true); }

void DirectAdsManager::ShowRewarded(bool offerCoins) {
    // While offline neither a show nor a new request is attempted.
    if (!engine::device().online()) return;
    const Self self(this);
    // The choice of payout is bound to this display by value, so a later call with the other flag
    // cannot change what the running video pays. Nothing is paid if the manager is gone by then.
    auto earned = [self, offerCoins](const Reward& reward) {
        DirectAdsManager* me = self.Live();
        if (!me) return;
        if (offerCoins) {
            engine::Log("Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + AmountText(reward.amount) +
                        ".");
            me->PayOfferCoins();
        } else {
            me->OnUserEarnedReward(reward.type, reward.amount);
        }
    };
    for (int slot = 0; slot < kSlots; ++slot) {
        // A copy of the pointer, because RequestRewardedVideo() below empties this very slot while
        // the ad is being shown.
        const auto ad = rewardedAd[slot];
        if (!ad || !ad->CanShowAd()) continue;
        // Points the request below at the slot just used, so its replacement loads while the video
        // plays. MarkOnScreen() must come before that request: Release() would otherwise destroy
        // the ad being shown.
        rewardBasedVideoNo = slot;
        MarkOnScreen(ad);
        ad->Show(earned);
        RequestRewardedVideo();
        engine::Log("<color=red>Rewarded Video Show: </color> " + SlotText(slot));
        return;
    }
    // The last resort when no rewarded slot is ready. Its slot is not refilled here; the ad's
    // closing notification does that.
    if (rewardedInterstitialAd0 && rewardedInterstitialAd0->CanShowAd()) {
        MarkOnScreen(rewardedInterstitialAd0);
        rewardedInterstitialAd0->Show(earned);
        return;
    }
    // Nothing was ready, so both kinds are requested for a later call. Of the three rewarded slots
    // only the one in rewardBasedVideoNo is loaded.
    RequestRewardedInterstitialVideo();
    RequestRewardedVideo();
}

// The offer's coins, then the steps that follow every payout, on an empty kind so
// that no other target is paid; the pending kind is put back afterwards.
void DirectAdsManager::PayOfferCoins() {
    // Added in 64 bits and clamped before storing, so a large balance stops at the limit instead
    // of overflowing: 2147483600 plus 500 would be 2147484100 and is stored as 2147483647.
    const int64_t coins = static_cast<int64_t>(game::keys::GetInt(game::keys::Coins)) + rewardCoinsOnAd;
    game::keys::Set(game::keys::Coins, static_cast<int>(std::clamp<int64_t>(coins, INT32_MIN, INT32_MAX)));
    if (frontend::MainMenu* menu = frontend::MainMenu::instance.Live()) menu->UpdateText();
    // A copy, not a reference, since the shared string is emptied on the next line and must be
    // restored after the dispatch has read it.
    const std::string pending = HomeScreen::rewardString;
    HomeScreen::rewardString = "";
    ads::GiveReward();
    HomeScreen::rewardString = pending;
}

void DirectAdsManager::RequestRewardedVideo() {
    if (!IsSlot(rewardBasedVideoNo)) return;
    // Fixed for the callback, because ShowRewarded() can move the counter to another slot while
    // this load is under way.
    const int slot = rewardBasedVideoNo;
    engine::Log("Request Reward");
    engine::Log("<color=red>Rewarded Video Request: </color> " + SlotText(slot));
    Release(rewardedAd[slot]);
    RewardedAd::Load(RewardedUnit(slot), Request(),
                     [self = Self(this), slot](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
                         DirectAdsManager* me = self.Live();
                         if (!me) {
                             if (ad) ad->Destroy();
                             return;
                         }
                         if (error) {
                             engine::Log("Rewarded ad failed to load with error: " + error->GetMessage());
                             return;
                         }
                         if (!ad) {
                             engine::Log("Rewarded ad failed to load.");
                             return;
                         }
                         engine::Log("Rewarded ad loaded.");
                         // Covers a second load for the same slot that finished first; its ad is
                         // destroyed unless it is on screen.
                         me->Release(me->rewardedAd[slot]);
                         me->rewardedAd[slot] = ad;
                         me->RegisterRewarded(ad);
                     });
}

void DirectAdsManager::RegisterRewarded(const std::shared_ptr<RewardedAd>& ad) {
    const Self self(this);
    const FullScreenAd* key = ad.get();
    ad->OnAdFullScreenContentOpened = [self] {
        if (auto* me = self.Live()) {
            engine::Log("Rewarded ad opening.");
            me->OnAdOpeningEvent.Invoke();
        }
    };
    // The request reads rewardBasedVideoNo as it stands at closing, not the slot this ad came
    // from. OffScreen() comes last, so the ad stays listed while listeners and the request run.
    ad->OnAdFullScreenContentClosed = [self, key] {
        if (auto* me = self.Live()) {
            engine::Log("Rewarded ad closed.");
            me->OnAdClosedEvent.Invoke();
            me->RequestRewardedVideo();
            me->OffScreen(key);
        }
    };
    ad->OnAdImpressionRecorded = [] { engine::Log("Rewarded ad recorded an impression."); };
    ad->OnAdClicked = [] { engine::Log("Rewarded ad recorded a click."); };
    // Logs even when the manager is gone, as the message needs nothing from it. No new request is
    // made on failure.
    ad->OnAdFullScreenContentFailed = [self, key](const AdError& e) {
        engine::Log("Rewarded ad failed to show with error: " + e.GetMessage());
        if (auto* me = self.Live()) me->OffScreen(key);
    };
    ad->OnAdPaid = [](const AdValue& v) { engine::Log(PaidLine("Rewarded ad received a paid event.", v)); };
}

void DirectAdsManager::RequestRewardedInterstitialVideo() {
    // There is one slot of this kind, so any other counter value turns the request into a silent
    // no-op.
    if (rewardInterBasedVideoNo != 0) return;
    engine::Log("Loading the rewarded ad.");
    Release(rewardedInterstitialAd0);
    RewardedInterstitialAd::Load(
        ANDROID_RewardedInterstitialId0, Request(),
        [self = Self(this)](std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error) {
            DirectAdsManager* me = self.Live();
            if (!me) {
                if (ad) ad->Destroy();
                return;
            }
            if (error) {
                engine::Log("Rewarded intersitial ad failed to load with error: " + error->GetMessage());
                return;
            }
            if (!ad) {
                engine::Log("Rewarded intersitial ad failed to load.");
                return;
            }
            engine::Log("Rewarded interstitial ad loaded.");
            // As with the other kinds, a load that overlapped this one may have filled the slot in
            // the meantime.
            me->Release(me->rewardedInterstitialAd0);
            me->rewardedInterstitialAd0 = ad;
            me->RegisterRewardedInterstitial(ad);
        });
}

void DirectAdsManager::RegisterRewardedInterstitial(const std::shared_ptr<RewardedInterstitialAd>& ad) {
    const Self self(this);
    const FullScreenAd* key = ad.get();
    ad->OnAdFullScreenContentOpened = [self] {
        if (auto* me = self.Live()) {
            engine::Log("Rewarded intersitial ad opening.");
            me->OnAdOpeningEvent.Invoke();
        }
    };
    // The slot usually still holds the closing ad, as showing it did not request another. The
    // request lets go of it without destroying it because it is still listed, and OffScreen() then
    // finds it in no slot and destroys it, so this happens once.
    ad->OnAdFullScreenContentClosed = [self, key] {
        if (auto* me = self.Live()) {
            engine::Log("Rewarded intersitial ad closed.");
            me->OnAdClosedEvent.Invoke();
            me->RequestRewardedInterstitialVideo();
            me->OffScreen(key);
        }
    };
    ad->OnAdImpressionRecorded = [] { engine::Log("Rewarded intersitial ad recorded an impression."); };
    ad->OnAdClicked = [] { engine::Log("Rewarded intersitial ad recorded a click."); };
    // The failed ad remains in its slot until a later request releases it, for instance from
    // ShowRewarded() when nothing is ready.
    ad->OnAdFullScreenContentFailed = [self, key](const AdError& e) {
        engine::Log("Rewarded intersitial ad failed to show with error: " + e.GetMessage());
        if (auto* me = self.Live()) me->OffScreen(key);
    };
    ad->OnAdPaid = [](const AdValue& v) {
        engine::Log(PaidLine("Rewarded intersitial ad received a paid event.", v));
    };
}

// The network's type and amount are only logged. What the player receives is decided by the
// dispatch from HomeScreen::rewardString, so an amount of 10 does not mean 10 coins.
void DirectAdsManager::OnUserEarnedReward(const std::string& type, double amount) {
    engine::Log("Rewarded ad rewarded the user. Type: " + type + ", amount: " + AmountText(amount) + ".");
    AllRewardsOnWatchingRewardedAds();
}

void DirectAdsManager::AllRewardsOnWatchingRewardedAds() { GiveReward(); }

// The namespace must be written out: a bare GiveReward() would find this method first and call
// itself without end.
void DirectAdsManager::GiveReward() { ads::GiveReward(); }

// --- Status and analytics ---------------------------------------------------------

void DirectAdsManager::PrintStatus(const std::string& message) {
    // The log is written at once, while the label update is queued. The queued step owns copies of
    // the label reference and the text, so it needs neither the manager nor the caller's string,
    // and it checks the label again when it runs.
    engine::Log(message);
    // The network's main-thread executor sets the label at the next frame.
    sdk::direct::MainThreadExecutor::ExecuteInUpdate([label = statusText, message] {
        if (label) label->SetText(message);
    });
}

// This wrapper and the two below take values as text, so a caller converts numbers first.
void DirectAdsManager::OneParamAnalyticsFunc(const std::string& eventName, const std::string& param1,
                                             const std::string& param1Value) {
    sdk::analytics().LogEvent(eventName, {{param1, param1Value}});
}

void DirectAdsManager::TwoParamAnalyticsFunc(const std::string& eventName, const std::string& param1,
                                             const std::string& param1Value, const std::string& param2,
                                             const std::string& param2Value) {
    sdk::analytics().LogEvent(eventName, {{param1, param1Value}, {param2, param2Value}});
}

void DirectAdsManager::ThreeParamAnalyticsFunc(const std::string& eventName, const std::string& param1,
                                               const std::string& param1Value, const std::string& param2,
                                               const std::string& param2Value, const std::string& param3,
                                               const std::string& param3Value) {
    sdk::analytics().LogEvent(eventName, {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}});
}

// onScreen_ is cleared along with the slots because it is a second owner: an ad whose slot was
// refilled during its display is held there alone. The static counters keep their values for the
// next manager.
void DirectAdsManager::OnDestroy() {
    for (auto& ad : interstitial) ad.reset();
    for (auto& ad : rewardedAd) ad.reset();
    rewardedInterstitialAd0.reset();
    for (auto& view : bannerView) view.reset();
    _appOpenAd.reset();
    onScreen_.clear();
}

}  // namespace ads
