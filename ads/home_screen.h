// HomeScreen: the long-lived controller of the mediation ad network for the
// gameplay interstitial, the rewarded video, the start-up app-open ad and the two
// top banners. Every rewarded request enters here: the caller names the reward
// kind in `rewardString`, then calls ShowRewardedAd(). A request whose mediation
// unit is not ready goes to DirectAdsManager; rewards are paid by the reward
// dispatch (reward_dispatch.h).
#pragma once

#include <string>

#include "engine/core/component.h"

namespace sdk {
class AttributionHandle;
}

namespace ads {

class HomeScreen : public engine::Component {
    CRADLE_COMPONENT(HomeScreen)
public:
    static inline engine::Ref<HomeScreen> instance;  // the single live controller
    static inline std::string rewardString;          // the pending reward kind; empty when none

    // Settings of the build (config/ads.json, overridable by the run config's
    // "adSettings"); a scene that sets one keeps its own value.
    std::string MediationSdkKey;
    std::string AttributionApiKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string bannerLeftAdUnitId;
    std::string bannerRightAdUnitId;
    std::string AppOpenAdId;

    int interstitialRetryAttempt = 0;           // consecutive interstitial load failures
    int rewardedRetryAttempt = 0;               // consecutive rewarded load failures
    engine::Ref<engine::GameObject> watchAdPanel;  // waiting panel before an interstitial; optional
    bool isLeftBannerLoaded = false;
    bool isRightBannerLoaded = false;
    bool hasShownAppOpenAd = false;             // the start-up app-open ad ran in this run

    void Awake() override;
    // Registers for the SDK's initialisation, sets the key and initialises the SDK.
    void Start() override;

    // Gameplay interstitial: waiting panel, 2 s real time, the ad, panel hidden
    // 0.1 s later; without a ready unit the direct network takes the request.
    void ShowInterstitial();
    // Rewarded video for the kind in `rewardString`; without a ready unit the
    // direct network takes the request. Pays nothing by itself.
    void ShowRewardedAd();
    // Shows each loaded banner (naming a side that has not loaded), or hides both.
    void ToggleBannerVisibility(bool show);
    // The reward dispatch on `rewardString`.
    void GiveReward();

    // Start-up after the SDK is initialised, in order: attribution (2 s later),
    // the app-open ad, the interstitial and the rewarded unit.
    void OnSdkInitialized();
    void InitializeAttribution();
    void CallSubs();
    void LoadInterstitial();
    void LoadRewardedAd();
    // The app-open ad at game start, once per run; the banners follow it.
    void ShowStartupAppOpen();
    void CreateBannerLeftAppOpen();
    void CreateBannerRightAppOpen();

private:
    engine::Routine Wait_advert0();
    // Shows and counts the interstitial if its unit is still ready.
    void CallAd();
    void RegisterAppOpenHandlers();
    void RegisterRewardedHandlers();
    // The two banner steps after the app-open ad: left now, right 1 s later.
    void CreateBanners();
    // Creates one top banner and shows it on its first load.
    void CreateBanner(const std::string& unit, bool left);

    // Readiness of the mediation units, as the SDK reports it.
    virtual bool InterstitialReady() const;
    virtual bool RewardedReady() const;

    sdk::AttributionHandle* attribution = nullptr;  // set when the attribution SDK is started
};

}  // namespace ads
