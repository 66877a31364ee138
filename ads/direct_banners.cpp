// DirectAdsManager's banners: three slots filled in turn. A failed load moves
// `bannerNo` on to the next slot and requests it at once, so the slots rotate
// until one loads; the failed slot keeps its banner view until it comes up again.
#include "ads/direct_ads_manager.h"
#include "engine/platform/platform.h"

namespace ads {

using sdk::direct::AdError;
using sdk::direct::AdValue;
using sdk::direct::BannerSize;
using sdk::direct::BannerView;

// A value outside the enumerators leaves the switch and gets the standard banner.
BannerSize NetworkSize(BannerAdSizes size) {
    switch (size) {
        case BannerAdSizes::StandardBanner_320x50: return BannerSize::Banner();
        case BannerAdSizes::LargeBanner_320x100: return BannerSize::LargeBanner();
        case BannerAdSizes::IABMediumRectangle_300x250: return BannerSize::MediumRectangle();
        case BannerAdSizes::IABBanner_468x60: return BannerSize::IABBanner();
        case BannerAdSizes::Leaderboard_728x90: return BannerSize::Leaderboard();
        case BannerAdSizes::SmartBanner: return BannerSize::SmartBanner();
    }
    return BannerSize::Banner();
}

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

// Returns a reference, so the test unit sits in a function static that outlives the call. With
// testAds set, every slot gets that one unit; otherwise 0 and 1 pick their own id and any other
// value picks the third.
const std::string& DirectAdsManager::BannerUnit(int slot) const {
    static const std::string kTest = sdk::direct::kTestBannerUnit;
    if (testAds) return kTest;
    return slot == 0 ? ANDROID_BannerId0 : slot == 1 ? ANDROID_BannerId1 : ANDROID_BannerId2;
}

// Works on the slot that bannerNo names. An index outside 0 to 2 requests nothing, which keeps the
// array access in range, and a view still in the slot is destroyed before its replacement is
// created.
void DirectAdsManager::RequestBanner() {
    if (bannerNo < 0 || bannerNo > 2) return;
    const int slot = bannerNo;
    if (bannerView[slot]) {
        bannerView[slot]->Destroy();
        bannerView[slot].reset();
    }
    auto view = BannerView::Create(BannerUnit(slot), NetworkSize(bannerAdsize), bannerAdPosition);
    bannerView[slot] = view;
    // The handlers go on before LoadAd, so that a result arriving at once still reaches them.
    RegisterBanner(view);
    view->LoadAd(Request());
}

void DirectAdsManager::RegisterBanner(const std::shared_ptr<BannerView>& view) {
    // Each handler keeps a copy of this reference and asks it for the live manager, since the SDK
    // may report after the component is gone.
    const engine::Ref<DirectAdsManager> self(this);
    view->OnBannerAdLoaded = [self] {
        if (auto* me = self.Live()) {
            me->PrintStatus("Banner ad loaded.");
            me->OnAdLoadedEvent.Invoke();
            Show(me->bannerBack, true);
        }
    };
    view->OnBannerAdLoadFailed = [self](const AdError& e) {
        if (auto* me = self.Live()) {
            me->PrintStatus("Banner ad failed to load with error: " + e.GetMessage());
            me->OnAdFailedToLoadEvent.Invoke();
            Show(me->bannerBack, false);
            bannerNo = bannerNo == 0 ? 1 : bannerNo == 1 ? 2 : 0;
            // Reads bannerNo again, so it has to come after the step to the next slot.
            me->RequestBanner();
        }
    };
    view->OnAdImpressionRecorded = [self] {
        if (auto* me = self.Live()) me->PrintStatus("Banner ad recorded an impression.");
    };
    view->OnAdClicked = [self] {
        if (auto* me = self.Live()) me->PrintStatus("Banner ad recorded a click.");
    };
    view->OnAdFullScreenContentOpened = [self] {
        if (auto* me = self.Live()) {
            me->PrintStatus("Banner ad opening.");
            me->OnAdOpeningEvent.Invoke();
        }
    };
    view->OnAdFullScreenContentClosed = [self] {
        if (auto* me = self.Live()) {
            me->PrintStatus("Banner ad closed.");
            me->OnAdClosedEvent.Invoke();
            Show(me->bannerBack, false);
        }
    };
    view->OnAdPaid = [self](const AdValue& v) {
        if (auto* me = self.Live())
            me->PrintStatus(std::string("Banner ad received a paid event.") + " (currency: " + v.currencyCode +
                            ", value: " + std::to_string(v.value));
    };
}

// Scans upwards and takes the lowest slot that holds a view: with slots 1 and 2 filled the answer
// is 1. Callers test for -1 before they index the array.
int DirectAdsManager::FirstBannerSlot() const {
    for (int slot = 0; slot < 3; ++slot)
        if (bannerView[slot]) return slot;
    return -1;
}

void DirectAdsManager::ShowBannerAd() {
    const int slot = FirstBannerSlot();
    if (slot < 0) return;
    bannerView[slot]->Show();
    Show(bannerBack, false);
}

void DirectAdsManager::HideBannerAd() {
    const int slot = FirstBannerSlot();
    if (slot < 0) return;
    Show(bannerBack, false);
    engine::Log("Banner Hidden");
    // The view stays in its slot, so ShowBannerAd can use it again without a new request.
    bannerView[slot]->Hide();
}

void DirectAdsManager::DestroyBannerAd() {
    const int slot = FirstBannerSlot();
    if (slot < 0) return;
    Show(bannerBack, false);
    bannerView[slot]->Destroy();
    // Empties the slot, so with views in 0 and 1 one call clears 0 and the next clears 1.
    bannerView[slot].reset();
}

}  // namespace ads
