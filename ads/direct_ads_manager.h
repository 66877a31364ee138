// DirectAdsManager: the long-lived manager of the directly integrated ad network,
// the fallback of both mediation controllers. It keeps three interstitial slots,
// three rewarded slots and one rewarded-interstitial slot, shows the first ready
// one and otherwise requests new ones; it starts the analytics service and
// carries the three analytics wrappers through which the game sends its events.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/ui/text.h"

namespace ads {

class DirectAdsManager : public engine::Component {
    CRADLE_COMPONENT(DirectAdsManager)
public:
    static inline engine::Ref<DirectAdsManager> instance;  // the single live manager
    static inline int intersNo = 0;                 // interstitial slot the next request fills
    static inline int rewardBasedVideoNo = 0;       // rewarded slot the next request fills
    static inline int rewardInterBasedVideoNo = 0;  // rewarded-interstitial slot; only 0 exists

    // Unit of each slot, set in the scene.
    std::string ANDROID_InterstitialId0 = "direct-interstitial-0";
    std::string ANDROID_InterstitialId1 = "direct-interstitial-1";
    std::string ANDROID_InterstitialId2 = "direct-interstitial-2";
    std::string ANDROID_RewardedIdMy0 = "direct-rewarded-0";
    std::string ANDROID_RewardedIdMy1 = "direct-rewarded-1";
    std::string ANDROID_RewardedIdMy2 = "direct-rewarded-2";
    std::string ANDROID_RewardedInterstitialId0 = "direct-rewardedinterstitial-0";
    bool testAds = false;  // rewarded requests use the network's test unit instead
    engine::Ref<engine::GameObject> loadingAdvertPanel;  // shown around a direct interstitial; optional
    engine::Ref<engine::Text> statusText;                // shows the latest status message; optional
    engine::ActionList OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdClosedEvent;
    int NpaValue = 1;  // stored consent read at start; 1 asks for non-personalised ads

    void Awake() override;
    void Start() override;

    // Fallback interstitial: the first ready slot through the loading-panel
    // sequence; with none ready, a request for slot `intersNo`.
    void ShowInterstitial();
    // Loads interstitial slot `intersNo`; the flag has no effect.
    void RequestInterstitial(bool showInstantly);
    // Fallback rewarded video: nothing while offline; else the first ready rewarded
    // slot, then the rewarded interstitial; with none ready, new requests.
    void ShowRewardBasedVideo();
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

private:
    engine::Routine ShowInterstitialSlot(int slot);
    // Readiness of the slots; no direct network is connected yet.
    virtual bool InterstitialSlotReady(int /*slot*/) const { return false; }
    virtual bool RewardedSlotReady(int /*slot*/) const { return false; }
    virtual bool RewardedInterstitialReady() const { return false; }
};

}  // namespace ads
