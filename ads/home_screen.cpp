/*
 * Takes the mediation SDK from start-up to a running ad cycle and sends each show request to it
 * or, when the unit is not ready, to DirectAdsManager. Awake claims the single instance and fills
 * the settings, Start registers for the SDK's initialisation, and OnSdkInitialized adds the
 * notification handlers before it requests the first ads. After that, notifications drive the
 * work: a failed interstitial or rewarded load is retried after a growing delay, and a closed one
 * is replaced by a new load. Banners are created once the app-open ad has closed, failed to load
 * or proved not ready.
 */
#include "ads/home_screen.h"

#include <algorithm>
#include <memory>

#include "ads/direct_ads_manager.h"
#include "ads/mediation_interstitial.h"
#include "ads/reward_dispatch.h"
#include "ads/single_instance.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/ad_settings.h"
#include "sdk/analytics.h"
#include "sdk/attribution.h"
#include "sdk/mediation_sdk.h"

namespace ads {

CRADLE_REGISTER(HomeScreen)

void HomeScreen::reflect(engine::Reflection<HomeScreen>& r) {
    // The names given to Invoke, here and in RegisterInterstitialHandlers, are spelled like the
    // ops registered below, so a renamed method needs its op name and those strings changed
    // together.
    r.staticField("instance", &HomeScreen::instance)
        .staticField("rewardString", &HomeScreen::rewardString)
        .field("MediationSdkKey", &HomeScreen::MediationSdkKey)
        .field("AttributionApiKey", &HomeScreen::AttributionApiKey)
        .field("InterstitialAdUnitId", &HomeScreen::InterstitialAdUnitId)
        .field("RewardedAdUnitId", &HomeScreen::RewardedAdUnitId)
        .field("bannerLeftAdUnitId", &HomeScreen::bannerLeftAdUnitId)
        .field("bannerRightAdUnitId", &HomeScreen::bannerRightAdUnitId)
        .field("AppOpenAdId", &HomeScreen::AppOpenAdId)
        .field("interstitialRetryAttempt", &HomeScreen::interstitialRetryAttempt)
        .field("rewardedRetryAttempt", &HomeScreen::rewardedRetryAttempt)
        .field("watchAdPanel", &HomeScreen::watchAdPanel)
        .field("isLeftBannerLoaded", &HomeScreen::isLeftBannerLoaded)
        .field("isRightBannerLoaded", &HomeScreen::isRightBannerLoaded)
        .field("hasShownAppOpenAd", &HomeScreen::hasShownAppOpenAd)
        .op("ShowInterstitial", &HomeScreen::ShowInterstitial)
        .op("ShowRewardedAd", &HomeScreen::ShowRewardedAd)
        .op("ToggleBannerVisibility", &HomeScreen::ToggleBannerVisibility)
        .op("GiveReward", &HomeScreen::GiveReward)
        .op("InitializeAttribution", &HomeScreen::InitializeAttribution)
        .op("CallSubs", &HomeScreen::CallSubs)
        .op("LoadInterstitial", &HomeScreen::LoadInterstitial)
        .op("LoadRewardedAd", &HomeScreen::LoadRewardedAd)
        .op("ShowStartupAppOpen", &HomeScreen::ShowStartupAppOpen)
        .op("CreateBannerLeftAppOpen", &HomeScreen::CreateBannerLeftAppOpen)
        .op("CreateBannerRightAppOpen", &HomeScreen::CreateBannerRightAppOpen);
}

namespace {

// Returns the live direct manager, or null after logging which request was dropped. Callers test
// the result, so a missing manager costs the request and nothing else.
DirectAdsManager* Direct(const char* request) {
    if (auto* direct = DirectAdsManager::instance.Live()) return direct;
    engine::LogError(std::string("HomeScreen: no DirectAdsManager to take the ") + request + "; nothing is shown");
    return nullptr;
}

}  // namespace

// The claim comes first: a duplicate returns before it reads any setting, and its object goes at
// the end of the frame. The settings must be in place before Start, which passes on the SDK key.
void HomeScreen::Awake() {
    if (!ClaimInstance(*this)) return;
    sdk::UseAdSetting(MediationSdkKey, {"mediation", "sdkKey"});
    sdk::UseAdSetting(AttributionApiKey, {"attribution", "apiKey"});
    sdk::UseAdSetting(InterstitialAdUnitId, {"mediation", "units", "interstitial"});
    sdk::UseAdSetting(RewardedAdUnitId, {"mediation", "units", "rewarded"});
    sdk::UseAdSetting(bannerLeftAdUnitId, {"mediation", "units", "bannerLeft"});
    sdk::UseAdSetting(bannerRightAdUnitId, {"mediation", "units", "bannerRight"});
    sdk::UseAdSetting(AppOpenAdId, {"mediation", "units", "appOpen"});
}

// A duplicate can still reach Start in its last frame. Without this check it would register a
// second initialisation handler and initialise the SDK again.
void HomeScreen::Start() {
    if (!IsInstance(*this)) return;
    auto& sdk = sdk::mediation();
    engine::Ref<HomeScreen> self(this);
    // Added before InitializeSdk, so that the notification finds its handler however soon it
    // comes.
    sdk.sdkInitialized.Add([self] {
        if (auto* h = self.Live()) h->OnSdkInitialized();
    });
    sdk.SetSdkKey(MediationSdkKey);
    sdk.InitializeSdk();
}

// --- Start-up ---------------------------------------------------------------------

void HomeScreen::OnSdkInitialized() {
    engine::Log("Mediation SDK initialized");
    // Attribution comes up in two delayed steps: InitializeAttribution after 2 s, then CallSubs 1
    // s later, so the impression subscription starts about 3 s after the SDK is ready. The ad
    // loads below do not wait for it.
    Invoke("InitializeAttribution", 2.0f);
    // For each ad type the handlers go in before its first load, otherwise an early result could
    // pass unheard and neither the show nor the retry would follow.
    RegisterAppOpenHandlers();
    engine::Log("[AppOpen] Loading...");
    sdk::mediation().LoadAppOpenAd(AppOpenAdId);
    // These run for every interstitial unit of the SDK, the menu unit included.
    RegisterInterstitialHandlers(*this);
    LoadInterstitial();
    RegisterRewardedHandlers();
    LoadRewardedAd();
}

void HomeScreen::InitializeAttribution() {
    attribution = &sdk::attribution().GetInstance(AttributionApiKey);
    attribution->Connect();
    Invoke("CallSubs", 1.0f);
}

void HomeScreen::CallSubs() {
    // CallSubs is also a registered op and may run before InitializeAttribution has set the
    // pointer; it then does nothing.
    if (!attribution) return;
    attribution->SubscribeToImpressionData(sdk::mediation());
    attribution->SendEvent("GameStarted");
    engine::Log("Attribution subscribed to the mediation impression data");
}

// Called directly after an ad is dismissed or fails to display, and by name after a back-off
// delay. As the shared handlers ignore the unit, a dismissed menu interstitial requests a gameplay
// load too.
void HomeScreen::LoadInterstitial() { sdk::mediation().LoadInterstitial(InterstitialAdUnitId); }
void HomeScreen::LoadRewardedAd() { sdk::mediation().LoadRewardedAd(RewardedAdUnitId); }

// Asked twice per interstitial: when the request arrives and again in CallAd after the wait, since
// readiness can change in between.
bool HomeScreen::InterstitialReady() const { return sdk::mediation().IsInterstitialReady(InterstitialAdUnitId); }
bool HomeScreen::RewardedReady() const { return sdk::mediation().IsRewardedAdReady(RewardedAdUnitId); }

// Keeps one rewarded ad in supply: a load resets the failure count, a failed load is retried after
// a delay, and a dismissed or undisplayable ad is replaced at once. The handlers do not look at
// the unit they are told about.
void HomeScreen::RegisterRewardedHandlers() {
    auto& n = sdk::mediation().rewarded;
    engine::Ref<HomeScreen> self(this);
    n.loaded.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Rewarded ad loaded");
            h->rewardedRetryAttempt = 0;
        }
    });
    n.loadFailed.Add([self](const std::string&, const sdk::MediationErrorInfo& e) {
        if (auto* h = self.Live()) {
            engine::Log("Rewarded ad failed to load with error code: " + sdk::ErrorCodeName(e.code));
            // Raised before the delay is computed, so the first failure waits 2^1 = 2 s, the
            // second 4 s, and the sixth and later ones 64 s.
            ++h->rewardedRetryAttempt;
            h->Invoke("LoadRewardedAd", BackOffSeconds(h->rewardedRetryAttempt));
        }
    });
    n.displayFailed.Add([self](const std::string&, const sdk::MediationErrorInfo& e, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Rewarded ad failed to display with error code: " + sdk::ErrorCodeName(e.code));
            h->LoadRewardedAd();
        }
    });
    n.displayed.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::Log("Rewarded ad displayed");
    });
    n.clicked.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::Log("Rewarded ad clicked");
    });
    n.hidden.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Rewarded ad dismissed");
            h->LoadRewardedAd();
        }
    });
    // Only logged. The payout hangs on revenuePaid below; calling GiveReward here as well would
    // run the dispatch, and its payout count, twice for one ad.
    n.receivedReward.Add([self](const std::string&, const sdk::MediationReward&, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::Log("Rewarded ad received reward");
    });
    // Every revenue report of a rewarded ad pays the pending kind, a repeated one included.
    n.revenuePaid.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Rewarded ad revenue paid");
            h->GiveReward();
        }
    });
}

void HomeScreen::RegisterAppOpenHandlers() {
    auto& n = sdk::mediation().appOpen;
    engine::Ref<HomeScreen> self(this);
    n.loaded.Add([self](const std::string&, const sdk::MediationAdInfo& ad) {
        if (auto* h = self.Live()) {
            engine::Log("[AppOpen] Loaded from " + ad.networkName);
            // The first successful load shows the ad straight away; once the flag is set, later
            // loads are only logged.
            if (!h->hasShownAppOpenAd) h->ShowStartupAppOpen();
        }
    });
    // With no ad to close, the hidden notification will not come, so the banners are created from
    // here instead.
    n.loadFailed.Add([self](const std::string&, const sdk::MediationErrorInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("[AppOpen] Ad failed → recreating banners like first time");
            h->CreateBanners();
        }
    });
    n.displayed.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::Log("[AppOpen] Displayed");
    });
    n.displayFailed.Add([self](const std::string&, const sdk::MediationErrorInfo& e, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::LogWarning("[AppOpen] Display failed: " + e.message);
    });
    n.hidden.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("[AppOpen] Ad closed → recreating banners like first time");
            h->CreateBanners();
        }
    });
}

// --- App-open ad and banners --------------------------------------------------------

void HomeScreen::ShowStartupAppOpen() {
    if (hasShownAppOpenAd) return;
    auto& sdk = sdk::mediation();
    if (sdk.IsAppOpenAdReady(AppOpenAdId)) {
        engine::Log("[AppOpen] Showing at game start");
        sdk.ShowAppOpenAd(AppOpenAdId);
        // Set only on the path that requests the show. When the ad is not ready the flag stays
        // false, and a later loaded notification can still bring up the start-up ad.
        hasShownAppOpenAd = true;
        return;
    }
    engine::Log("[AppOpen] Not ready yet → ensure banners are visible");
    CreateBanners();
}

void HomeScreen::CreateBanners() {
    CreateBannerLeftAppOpen();
    Invoke("CreateBannerRightAppOpen", 1.0f);
}

void HomeScreen::CreateBannerLeftAppOpen() { CreateBanner(bannerLeftAdUnitId, true); }
void HomeScreen::CreateBannerRightAppOpen() { CreateBanner(bannerRightAdUnitId, false); }

// Clearing the flag first makes ToggleBannerVisibility treat this side as not ready until the new
// banner's first load sets it again.
void HomeScreen::CreateBanner(const std::string& unit, bool left) {
    (left ? isLeftBannerLoaded : isRightBannerLoaded) = false;
    auto& sdk = sdk::mediation();
    sdk.SetBannerExtraParameter(unit, "adaptive_banner", "false");
    sdk.SetBannerExtraParameter(unit, "force_banner_in_safe_area", "true");
    sdk.CreateBanner(unit, left ? sdk::MediationPosition::TopLeft : sdk::MediationPosition::TopRight);
    sdk.SetBannerWidth(unit, 320);
    // Shows the banner on the first load of its own unit, then unregisters itself;
    // a load of any other unit leaves it waiting. Refreshes therefore show nothing new.
    auto id = std::make_shared<uint64_t>(0);
    *id = sdk.banner.loaded.Add([self = engine::Ref<HomeScreen>(this), unit, left, id](const std::string& loaded,
                                                                                     const sdk::MediationAdInfo&) {
        auto* h = self.Live();
        if (!h || loaded != unit) return;
        (left ? h->isLeftBannerLoaded : h->isRightBannerLoaded) = true;
        sdk::mediation().ShowBanner(unit);
        // The id lives behind a shared pointer because the lambda is built before Add returns it;
        // a plain copy would hold 0 for good. Removal comes last, so no captured value is read
        // after the handler is gone.
        sdk::mediation().banner.loaded.Remove(*id);
    });
}

// Readiness is tested before the panel appears, so a request that goes to the direct network shows
// no waiting panel and starts no routine.
void HomeScreen::ShowInterstitial() {
    if (!InterstitialReady()) {
        if (auto* direct = Direct("interstitial")) direct->ShowInterstitial();
        return;
    }
    engine::LogError("GamePlay");
    if (watchAdPanel) watchAdPanel->SetActive(true);
    StartRoutine(Wait_advert0());
}

engine::Routine HomeScreen::Wait_advert0() {
    co_await engine::WaitRealtime{2.0f};
    CallAd();
    co_await engine::WaitRealtime{0.1f};
    if (watchAdPanel) watchAdPanel->SetActive(false);
}

void HomeScreen::CallAd() {
    // An ad that expired during the wait is neither shown nor counted.
    if (!InterstitialReady()) return;
    sdk::mediation().ShowInterstitial(InterstitialAdUnitId);
    // Counted when the show is requested, not when the SDK reports a display. With 4 stored, 5 is
    // saved and the event carries "Mode" = "Interstitial" and "InterstitialCounetr" = "5".
    CountShownInterstitial(game::keys::InterstitialCounter, "InterstitialCounter", "Interstitial", "InterstitialCounetr");
}

void HomeScreen::ShowRewardedAd() {
    if (RewardedReady()) {
        // Its revenue report runs GiveReward.
        sdk::mediation().ShowRewardedAd(RewardedAdUnitId);
        return;
    }
    // The pending kind in rewardString is left untouched on both paths, so it is still there when
    // a payout is dispatched.
    if (auto* direct = Direct("rewarded request")) direct->ShowRewardBasedVideo();
}

void HomeScreen::ToggleBannerVisibility(bool show) {
    auto& sdk = sdk::mediation();
    // Hiding goes to both units without consulting the loaded flags; only showing depends on them,
    // one side at a time, so one banner can appear while the other is still loading.
    if (!show) {
        sdk.HideBanner(bannerLeftAdUnitId);
        sdk.HideBanner(bannerRightAdUnitId);
        return;
    }
    if (isLeftBannerLoaded) sdk.ShowBanner(bannerLeftAdUnitId);
    else engine::Log("Left banner not ready yet.");
    if (isRightBannerLoaded) sdk.ShowBanner(bannerRightAdUnitId);
    else engine::Log("Right banner not ready yet.");
}

// The namespace qualifier is needed: an unqualified call would find this method first and recurse
// without end.
void HomeScreen::GiveReward() { ads::GiveReward(); }

}  // namespace ads
