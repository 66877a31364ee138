// HomeScreen: the long-lived controller of the mediation ad network for the
// gameplay interstitial, the rewarded video, the start-up app-open ad and the two
// top banners. Every rewarded request enters here: the caller names the reward
// kind in `rewardString`, then calls ShowRewardedAd(). A request whose mediation
// unit is not ready goes to DirectAdsManager; rewards are paid by the reward
// dispatch (reward_dispatch.h).
#pragma once

#include <string>

#include "engine/core/component.h"

namespace ads {

class HomeScreen : public engine::Component {
    CRADLE_COMPONENT(HomeScreen)
public:
    static inline engine::Ref<HomeScreen> instance;  // the single live controller
    static inline std::string rewardString;          // the pending reward kind; empty when none

    // Settings of the build: the network key, the attribution key and the unit of each format.
    std::string MediationSdkKey = "CradleMediationStandInKey-0123456789_abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUV";
    std::string AttributionApiKey = "CRADLEATTRIBUTION000000000000001";
    std::string InterstitialAdUnitId = "c4ad1e0000000001";
    std::string RewardedAdUnitId = "c4ad1e0000000002";
    std::string bannerLeftAdUnitId = "c4ad1e0000000003";
    std::string bannerRightAdUnitId = "c4ad1e0000000004";
    std::string AppOpenAdId = "c4ad1e0000000005";

    int interstitialRetryAttempt = 0;           // consecutive interstitial load failures
    int rewardedRetryAttempt = 0;               // consecutive rewarded load failures
    engine::Ref<engine::GameObject> watchAdPanel;  // waiting panel before an interstitial; optional
    bool isLeftBannerLoaded = false;
    bool isRightBannerLoaded = false;
    bool hasShownAppOpenAd = false;             // the start-up app-open ad ran in this run

    void Awake() override;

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

private:
    engine::Routine Wait_advert0();
    // Shows and counts the interstitial if its unit is still ready.
    void CallAd();
    // Readiness of the mediation units; no mediation network is connected yet.
    virtual bool InterstitialReady() const { return false; }
    virtual bool RewardedReady() const { return false; }
};

}  // namespace ads
