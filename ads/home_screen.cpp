#include "ads/home_screen.h"

#include "ads/direct_ads_manager.h"
#include "ads/reward_dispatch.h"
#include "ads/single_instance.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"

namespace ads {

CRADLE_REGISTER(HomeScreen)

void HomeScreen::reflect(engine::Reflection<HomeScreen>& r) {
    r.staticField("rewardString", &HomeScreen::rewardString)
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
        .op("GiveReward", &HomeScreen::GiveReward);
}

namespace {

DirectAdsManager* Direct(const char* request) {
    if (auto* direct = DirectAdsManager::instance.Live()) return direct;
    engine::LogError(std::string("HomeScreen: no DirectAdsManager to take the ") + request + "; nothing is shown");
    return nullptr;
}

}  // namespace

void HomeScreen::Awake() { ClaimInstance(*this); }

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
    // The mediation network shows the interstitial of InterstitialAdUnitId here.
    const int count = game::keys::GetInt(game::keys::InterstitialCounter) + 1;
    game::keys::Set(game::keys::InterstitialCounter, count);
    engine::prefs().Save();
    sdk::analytics().LogEvent("InterstitialCounter",
                              {{"Mode", "Interstitial"}, {"InterstitialCounetr", game::keys::Decimal(count)}});
}

void HomeScreen::ShowRewardedAd() {
    if (RewardedReady()) {
        // The mediation network shows the rewarded ad of RewardedAdUnitId here; its
        // revenue report runs GiveReward.
        return;
    }
    if (auto* direct = Direct("rewarded request")) direct->ShowRewardBasedVideo();
}

void HomeScreen::ToggleBannerVisibility(bool show) {
    // The mediation network shows each loaded banner, or hides both, here.
    if (!show) return;
    if (!isLeftBannerLoaded) engine::Log("Left banner not ready yet.");
    if (!isRightBannerLoaded) engine::Log("Right banner not ready yet.");
}

void HomeScreen::GiveReward() { ads::GiveReward(); }

}  // namespace ads
