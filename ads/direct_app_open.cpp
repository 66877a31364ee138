// DirectAdsManager's app-open ad: loaded at start-up and after each close, shown
// only while younger than TIMEOUT; when it cannot be shown a banner is requested.
#include "ads/direct_ads_manager.h"
#include "engine/platform/platform.h"

namespace ads {

using sdk::direct::AdError;
using sdk::direct::AdValue;
using sdk::direct::AppOpenAd;

// Starts one load and returns; the ad appears in `_appOpenAd` only when the callback succeeds.
// After a failure the field stays empty until the next call.
void DirectAdsManager::LoadAd() {
    if (_appOpenAd) DestroyAd();
    engine::Log("Loading app open ad.");
    AppOpenAd::Load(kAppOpenUnit, Request(),
                    [self = engine::Ref<DirectAdsManager>(this)](std::shared_ptr<AppOpenAd> ad,
                                                                  const std::optional<AdError>& error) {
                        DirectAdsManager* me = self.Live();
                        if (!me) {
                            if (ad) ad->Destroy();
                            return;
                        }
                        if (error) {
                            engine::LogError("App open ad failed to load an ad with error : " + error->GetMessage());
                            return;
                        }
                        if (!ad) {
                            engine::LogError(
                                "Unexpected error: App open ad load event fired with  null ad and null error.");
                            return;
                        }
                        engine::Log("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
                        // Another load may have finished first, so the ad held by now is released
                        // before it is replaced.
                        if (me->_appOpenAd) me->DestroyAd();
                        me->_appOpenAd = ad;
                        // The lifetime counts from the arrival of the ad, not from the request:
                        // one that arrives at 10:00:00 expires at 14:00:00.
                        me->_expireTime = engine::clock().Now().AddSeconds(TIMEOUT);
                        me->RegisterAppOpen(ad);
                    });
}

// Opening and closing are only logged here; the scene's action lists are not invoked for this kind
// of ad.
void DirectAdsManager::RegisterAppOpen(const std::shared_ptr<AppOpenAd>& ad) {
    const engine::Ref<DirectAdsManager> self(this);
    const sdk::direct::FullScreenAd* key = ad.get();
    ad->OnAdPaid = [](const AdValue& v) {
        engine::Log("App open ad paid " + std::to_string(v.value) + " " + v.currencyCode + ".");
    };
    ad->OnAdImpressionRecorded = [] { engine::Log("App open ad recorded an impression."); };
    ad->OnAdClicked = [] { engine::Log("App open ad was clicked."); };
    ad->OnAdFullScreenContentOpened = [] { engine::Log("App open ad full screen content opened."); };
    ad->OnAdFullScreenContentClosed = [self, key] {
        engine::Log("App open ad full screen content closed.");
        if (auto* me = self.Live()) {
            // The ad is normally still in `_appOpenAd`, so this only takes it off the list;
            // LoadAd() below then finds it no longer on screen and destroys it.
            me->OffScreen(key);
            me->RequestBanner();
            me->LoadAd();
        }
    };
    ad->OnAdFullScreenContentFailed = [self, key](const AdError& e) {
        engine::LogError("App open ad failed to open full screen content with error : " + e.GetMessage());
        if (auto* me = self.Live()) me->OffScreen(key);
    };
}

void DirectAdsManager::ShowAd() {
    // The remaining time must be above zero: with expiry at 14:00:00, the ad is shown at 13:59:59
    // but not at 14:00:00.
    const bool valid = _appOpenAd && _appOpenAd->CanShowAd() && _expireTime.SecondsSince(engine::clock().Now()) > 0;
    if (valid) {
        engine::Log("Showing app open ad.");
        // Listed before Show(), so a close or failure notification finds it in the list however
        // early it comes.
        MarkOnScreen(_appOpenAd);
        _appOpenAd->Show();
        return;
    }
    RequestBanner();
    engine::LogError("App open ad is not ready yet.");
}

void DirectAdsManager::DestroyAd() {
    if (!_appOpenAd) return;
    engine::Log("Destroying app open ad.");
    // Release() empties the field in any case, but an ad still on screen is destroyed only when
    // OffScreen() runs for it.
    Release(_appOpenAd);
}

void DirectAdsManager::BannerRequest_AppOpenShow() {
    if (openAdCounter != 0) return;
    // Set before the attempt, so the step counts as done even if only a banner was requested. The
    // counter is static, so a new manager in the same run does not repeat it.
    openAdCounter = 1;
    ShowAd();
}

}  // namespace ads
