// DirectAdsManager: the long-lived manager of the directly integrated ad network,
// the fallback of both mediation controllers. It keeps three interstitial slots,
// three rewarded slots and one rewarded-interstitial slot, shows the first ready
// one and otherwise requests new ones; it starts the analytics service and
// carries the three analytics wrappers through which the game sends its events.
// It also holds the network's app-open ad (valid 4 hours after loading, shown at
// most once per run by the start-up step), banners in three rotating slots, the
// offer panel and the more-games link (direct_app_open.cpp, direct_banners.cpp,
// direct_offers.cpp).
//
// Unit identifiers left empty in the scene come from the build's ad settings
// (sdk/ad_settings.h, "direct"."units"). Every request carries the consent
// value read at start (`NpaValue`).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ads/banner_ad_sizes.h"
#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/platform/clock.h"
#include "engine/ui/text.h"
#include "sdk/direct_sdk.h"

namespace ads {

class DirectAdsManager : public engine::Component {
    CRADLE_COMPONENT(DirectAdsManager)
public:
    static inline engine::Ref<DirectAdsManager> instance;  // the single live manager
    static inline int intersNo = 0;                 // interstitial slot the next request fills
    static inline int rewardBasedVideoNo = 0;       // rewarded slot the next request fills
    static inline int rewardInterBasedVideoNo = 0;  // rewarded-interstitial slot; only 0 exists

    static inline int bannerNo = 0;                 // banner slot the next RequestBanner() fills
    static inline int openAdCounter = 0;            // 1 once the start-up app-open step has run
    static constexpr double TIMEOUT = 4 * 60 * 60;  // seconds an app-open ad stays valid after loading
    // The app-open unit: the network's public test unit, fixed for the component.
    static constexpr const char* kAppOpenUnit = sdk::direct::kTestAppOpenUnit;

    // Unit of each slot; empty takes the build's setting.
    std::string ANDROID_InterstitialId0, ANDROID_InterstitialId1, ANDROID_InterstitialId2;
    std::string ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1, ANDROID_RewardedIdMy2;
    std::string ANDROID_RewardedInterstitialId0;
    std::string ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2;
    bool testAds = false;  // rewarded and banner requests use the network's test units instead
    engine::Ref<engine::GameObject> loadingAdvertPanel;  // shown around a direct interstitial; optional
    engine::Ref<engine::Text> statusText;                // shows the latest status message; optional
    engine::ActionList OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdClosedEvent;
    int NpaValue = 1;  // stored consent read at start; 1 asks for non-personalised ads
    std::string analyticsApp;  // the analytics default app, once its start-up check found everything

    BannerAdSizes bannerAdsize = BannerAdSizes::StandardBanner_320x50;
    sdk::direct::AdPosition bannerAdPosition = sdk::direct::AdPosition::Bottom;
    engine::Ref<engine::GameObject> bannerBack;    // backing behind a loaded banner; optional
    engine::Ref<engine::GameObject> watchAdPanel;  // the offer panel; optional
    engine::Ref<engine::Text> watchAdPanelText;    // the offer's text; optional
    bool isTollvik = false, isMarrowind = false;   // choose the more-games page
    std::string MoreGamesLink;                     // more-games URL when neither flag is set; "{store}" leads the store's address
    int rewardCoinsOnAd = 500;                     // coins a video started by WatchAd() pays

    // Loaded ads of each slot; empty when none.
    std::array<std::shared_ptr<sdk::direct::InterstitialAd>, 3> interstitial;
    std::array<std::shared_ptr<sdk::direct::RewardedAd>, 3> rewardedAd;
    std::shared_ptr<sdk::direct::RewardedInterstitialAd> rewardedInterstitialAd0;
    std::array<std::shared_ptr<sdk::direct::BannerView>, 3> bannerView;
    std::shared_ptr<sdk::direct::AppOpenAd> _appOpenAd;
    engine::DateTime _expireTime;  // from this local time on, `_appOpenAd` is not shown

    void Awake() override;
    void Start() override;
    // Lets go of every ad and banner view: their callbacks hold this manager.
    void OnDestroy() override;

    // Fallback interstitial: the first ready slot through the loading-panel
    // sequence; with none ready, a request for slot `intersNo`.
    void ShowInterstitial();
    // Loads interstitial slot `intersNo`; the flag has no effect.
    void RequestInterstitial(bool showInstantly);
    // Fallback rewarded video: nothing while offline; else the first ready rewarded
    // slot, then the rewarded interstitial; with none ready, new requests.
    void ShowRewardBasedVideo();
    // The same rewarded path, for the offer panel: the video pays `rewardCoinsOnAd`
    // coins, counted as every payout is, and leaves the pending reward kind as it was.
    void WatchAd();
    // Loads rewarded slot `rewardBasedVideoNo`.
    void RequestRewardedVideo();
    // Loads the rewarded-interstitial slot.
    void RequestRewardedInterstitialVideo();

    // Analytics wrappers: one event with the parameters in argument order, sent at once.
    void OneParamAnalyticsFunc(const std::string& eventName, const std::string& param1, const std::string& param1Value);
    void TwoParamAnalyticsFunc(const std::string& eventName, const std::string& param1, const std::string& param1Value,
                               const std::string& param2, const std::string& param2Value);
    void ThreeParamAnalyticsFunc(const std::string& eventName, const std::string& param1,
                                 const std::string& param1Value, const std::string& param2,
                                 const std::string& param2Value, const std::string& param3,
                                 const std::string& param3Value);

    // The earned-reward notification of a direct rewarded ad on screen.
    void OnUserEarnedReward(const std::string& type, double amount);
    void AllRewardsOnWatchingRewardedAds();
    // The reward dispatch on HomeScreen::rewardString.
    void GiveReward();

    // Writes a status message to the debug log and, at the next frame, to `statusText`.
    void PrintStatus(const std::string& message);

    // App-open ad: load (releasing the held one), show while valid or request a
    // banner instead, release; the start-up step runs ShowAd() once per run.
    void LoadAd();
    void ShowAd();
    void DestroyAd();
    void BannerRequest_AppOpenShow();

    // Banners: (re)creates and loads slot `bannerNo`; a failed load moves on to the
    // next slot at once. The others act on the first slot holding a banner view.
    void RequestBanner();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();

    // Opens the offer panel ("EarnCoinsText" also sets its text).
    void WatchAdPanelFunc(const std::string& textContenet);
    // Opens the studio's page in the store, or `MoreGamesLink`.
    void MoreGames();

private:
    engine::Routine ShowInterstitialSlot(int slot);
    void ShowRewarded(bool offerCoins);
    void PayOfferCoins();
    sdk::direct::AdRequest Request() const { return {NpaValue}; }
    void UseUnitSettings();
    const std::string& InterstitialUnit(int slot) const;
    const std::string& RewardedUnit(int slot) const;
    const std::string& BannerUnit(int slot) const;

    // A full-screen ad put on screen stays alive, and keeps its notifications,
    // until it closes, even when its slot is requested again meanwhile.
    void MarkOnScreen(const std::shared_ptr<sdk::direct::FullScreenAd>& ad);
    void OffScreen(const sdk::direct::FullScreenAd* ad);
    bool IsOnScreen(const sdk::direct::FullScreenAd* ad) const;
    bool HeldInSlot(const sdk::direct::FullScreenAd* ad) const;
    // Empties a slot: its ad is destroyed unless it is still on screen.
    template <class Ad>
    void Release(std::shared_ptr<Ad>& slot);
    void RegisterInterstitial(const std::shared_ptr<sdk::direct::InterstitialAd>& ad);
    void RegisterRewarded(const std::shared_ptr<sdk::direct::RewardedAd>& ad);
    void RegisterRewardedInterstitial(const std::shared_ptr<sdk::direct::RewardedInterstitialAd>& ad);
    void RegisterAppOpen(const std::shared_ptr<sdk::direct::AppOpenAd>& ad);
    void RegisterBanner(const std::shared_ptr<sdk::direct::BannerView>& view);
    // The first slot holding a banner view, or -1.
    int FirstBannerSlot() const;

    std::vector<std::shared_ptr<sdk::direct::FullScreenAd>> onScreen_;
};

template <class Ad>
void DirectAdsManager::Release(std::shared_ptr<Ad>& slot) {
    if (!slot) return;
    if (!IsOnScreen(slot.get())) slot->Destroy();
    slot.reset();
}

}  // namespace ads
