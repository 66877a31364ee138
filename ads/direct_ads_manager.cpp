#include "ads/direct_ads_manager.h"

#include <charconv>

#include "ads/home_screen.h"
#include "ads/reward_dispatch.h"
#include "ads/single_instance.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"

namespace ads {

CRADLE_REGISTER(DirectAdsManager)

void DirectAdsManager::reflect(engine::Reflection<DirectAdsManager>& r) {
    r.staticField("intersNo", &DirectAdsManager::intersNo)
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
        .op("ShowInterstitial", &DirectAdsManager::ShowInterstitial)
        .op("RequestInterstitial", &DirectAdsManager::RequestInterstitial)
        .op("ShowRewardBasedVideo", &DirectAdsManager::ShowRewardBasedVideo)
        .op("WatchAd", &DirectAdsManager::WatchAd)
        .op("RequestRewardedVideo", &DirectAdsManager::RequestRewardedVideo)
        .op("RequestRewardedInterstitialVideo", &DirectAdsManager::RequestRewardedInterstitialVideo)
        .op("AllRewardsOnWatchingRewardedAds", &DirectAdsManager::AllRewardsOnWatchingRewardedAds)
        .op("GiveReward", &DirectAdsManager::GiveReward);
}

namespace {

constexpr int kSlots = 3;  // interstitial and rewarded slots 0, 1, 2

bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }

std::string SlotText(int slot) { return game::keys::Decimal(slot); }

// A reward amount as the network reports it: shortest text, "10" for 10.0.
std::string AmountText(double amount) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, amount).ptr;
    return std::string(buffer, end);
}

}  // namespace

void DirectAdsManager::Awake() { ClaimInstance(*this); }

void DirectAdsManager::Start() {
    if (!IsInstance(*this)) return;
    engine::device().SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    NpaValue = game::keys::GetInt(game::keys::Npa);
    // The direct network is initialised here; its completion only writes a log line.
    for (int slot = 0; slot < kSlots; ++slot) {
        intersNo = slot;
        RequestInterstitial(false);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        rewardBasedVideoNo = slot;
        RequestRewardedVideo();
    }
    RequestRewardedInterstitialVideo();
    sdk::analytics().Initialize();
}

// --- Interstitial -----------------------------------------------------------------

void DirectAdsManager::ShowInterstitial() {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!InterstitialSlotReady(slot)) continue;
        StartRoutine(ShowInterstitialSlot(slot));
        engine::Log("<color=red>Show: </color> " + SlotText(slot));
        return;
    }
    RequestInterstitial(false);
}

engine::Routine DirectAdsManager::ShowInterstitialSlot(int slot) {
    if (loadingAdvertPanel) loadingAdvertPanel->SetActive(true);
    co_await engine::WaitRealtime{2.0f};
    // The direct network shows the slot's interstitial here.
    co_await engine::WaitRealtime{1.0f};
    if (loadingAdvertPanel) loadingAdvertPanel->SetActive(false);
    co_await engine::WaitRealtime{2.0f};
    intersNo = slot;
    RequestInterstitial(false);
}

void DirectAdsManager::RequestInterstitial(bool /*showInstantly*/) {
    if (!IsSlot(intersNo)) return;
    engine::Log("<color=red>Request: </color> " + SlotText(intersNo));
    // The direct network releases the slot's previous ad and loads its unit here.
}

// --- Rewarded ---------------------------------------------------------------------

void DirectAdsManager::ShowRewardBasedVideo() {
    if (!engine::device().online()) return;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!RewardedSlotReady(slot)) continue;
        rewardBasedVideoNo = slot;
        // The direct network shows the slot's ad here, with OnUserEarnedReward as its reward callback.
        RequestRewardedVideo();
        engine::Log("<color=red>Rewarded Video Show: </color> " + SlotText(slot));
        return;
    }
    if (RewardedInterstitialReady()) {
        // The direct network shows the rewarded interstitial here, with OnUserEarnedReward as its reward callback.
        return;
    }
    RequestRewardedInterstitialVideo();
    RequestRewardedVideo();
}

void DirectAdsManager::WatchAd() { ShowRewardBasedVideo(); }

void DirectAdsManager::RequestRewardedVideo() {
    if (!IsSlot(rewardBasedVideoNo)) return;
    engine::Log("Request Reward");
    engine::Log("<color=red>Rewarded Video Request: </color> " + SlotText(rewardBasedVideoNo));
    // The direct network releases the slot's previous ad and loads its unit (the test unit under testAds) here.
}

void DirectAdsManager::RequestRewardedInterstitialVideo() {
    if (rewardInterBasedVideoNo != 0) return;
    engine::Log("Loading the rewarded ad.");
    // The direct network releases the previous ad and loads ANDROID_RewardedInterstitialId0 here.
}

void DirectAdsManager::OnUserEarnedReward(const std::string& type, double amount) {
    engine::Log("Rewarded ad rewarded the user. Type: " + type + ", amount: " + AmountText(amount) + ".");
    AllRewardsOnWatchingRewardedAds();
}

void DirectAdsManager::AllRewardsOnWatchingRewardedAds() { GiveReward(); }

void DirectAdsManager::GiveReward() { ads::GiveReward(); }

// --- Status and analytics ---------------------------------------------------------

void DirectAdsManager::PrintStatus(const std::string& message) {
    engine::Log(message);
    // The label is set on the main thread at the next frame, as the network's executor does.
    engine::Engine::Current().Post([label = statusText, message] {
        if (label) label->SetText(message);
    });
}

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

}  // namespace ads
