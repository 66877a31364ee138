/*
 * Runs the menu interstitial and a medium rectangle on the mediation SDK once it reports that it
 * is initialised. The interstitial follows a request, wait and show sequence, with its load and
 * retry handlers shared through RegisterInterstitialHandlers. The medium rectangle is a small
 * state machine over isAdShown, isMrecLoaded and showOnLoadRequest: toggles, load results and a
 * time-out move it between hidden, waiting and shown. Fallback panels appear only while a show is
 * pending.
 */
#include "ads/home_screen1.h"

#include <algorithm>
#include <cstdio>

#include "ads/direct_ads_manager.h"
#include "ads/mediation_interstitial.h"
#include "ads/single_instance.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/ad_settings.h"
#include "sdk/analytics.h"
#include "sdk/mediation_sdk.h"

namespace ads {

CRADLE_REGISTER(HomeScreen1)

void HomeScreen1::reflect(engine::Reflection<HomeScreen1>& r) {
    // LoadMrec and LoadInterstitial are also reached through Invoke by these names, so the op
    // names and the strings in the retry code have to stay the same.
    r.staticField("instance", &HomeScreen1::instance)
        .field("MediationSdkKey", &HomeScreen1::MediationSdkKey)
        .field("InterstitialAdUnitId", &HomeScreen1::InterstitialAdUnitId)
        .field("MRecAdUnitId", &HomeScreen1::MRecAdUnitId)
        .field("mrecTimeout", &HomeScreen1::mrecTimeout)
        .field("interstitialRetryAttempt", &HomeScreen1::interstitialRetryAttempt)
        .field("watchAdPanel", &HomeScreen1::watchAdPanel)
        .field("isAdShown", &HomeScreen1::isAdShown)
        .field("retryAttempt", &HomeScreen1::retryAttempt)
        .field("isMrecLoaded", &HomeScreen1::isMrecLoaded)
        .field("showOnLoadRequest", &HomeScreen1::showOnLoadRequest)
        .field("fallbackPanels", &HomeScreen1::fallbackPanels)
        .op("ShowInterstitial", &HomeScreen1::ShowInterstitial)
        .op("ToggleMRecVisibility", &HomeScreen1::ToggleMRecVisibility)
        .op("HideMrec", &HomeScreen1::HideMrec)
        .op("LoadMrec", &HomeScreen1::LoadMrec)
        .op("LoadInterstitial", &HomeScreen1::LoadInterstitial);
}

// Only the claimed instance reads its settings; the menu unit comes from its own
// "menuInterstitial" entry, apart from the gameplay one.
void HomeScreen1::Awake() {
    if (!ClaimInstance(*this)) return;
    sdk::UseAdSetting(MediationSdkKey, {"mediation", "sdkKey"});
    sdk::UseAdSetting(InterstitialAdUnitId, {"mediation", "units", "menuInterstitial"});
    sdk::UseAdSetting(MRecAdUnitId, {"mediation", "units", "mrec"});
}

void HomeScreen1::Start() {
    // Keeps a duplicate in its last frame from registering handlers, which would run the whole
    // set-up a second time.
    if (!IsInstance(*this)) return;
    auto& sdk = sdk::mediation();
    sdk.sdkInitialized.Add([self = engine::Ref<HomeScreen1>(this)] {
        if (auto* h = self.Live()) h->OnSdkInitialized();
    });
    sdk.SetSdkKey(MediationSdkKey);
    sdk.InitializeSdk();
}

void HomeScreen1::OnSdkInitialized() {
    engine::Log("Mediation SDK initialized (menu)");
    // These run for every interstitial unit of the SDK, the gameplay unit included.
    RegisterInterstitialHandlers(*this);
    LoadInterstitial();
    SetUpMrec();
}

void HomeScreen1::LoadInterstitial() { sdk::mediation().LoadInterstitial(InterstitialAdUnitId); }

bool HomeScreen1::InterstitialReady() const { return sdk::mediation().IsInterstitialReady(InterstitialAdUnitId); }

// Adds the filtered handlers, creates the rectangle and starts its first load. The filter keeps a
// copy of the unit id taken here, so a later change of MRecAdUnitId would not reach it.
void HomeScreen1::SetUpMrec() {
    auto& sdk = sdk::mediation();
    engine::Ref<HomeScreen1> self(this);
    // The medium rectangle's notifications carry its unit; only this unit's count here.
    auto mine = [unit = MRecAdUnitId](const std::string& u) { return u == unit; };
    sdk.mrec.loaded.Add([self, mine](const std::string& u, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live(); h && mine(u)) h->OnMrecLoaded();
    });
    sdk.mrec.loadFailed.Add([self, mine](const std::string& u, const sdk::MediationErrorInfo& e) {
        if (auto* h = self.Live(); h && mine(u)) h->OnMrecLoadFailed(sdk::ErrorCodeName(e.code));
    });
    sdk.mrec.clicked.Add([self, mine](const std::string& u, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live(); h && mine(u)) h->OnMrecClicked();
    });
    sdk.mrec.revenuePaid.Add([self, mine](const std::string& u, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live(); h && mine(u)) h->OnMrecRevenuePaid();
    });
    sdk.SetMRecExtraParameter(MRecAdUnitId, "adaptive_banner", "false");
    sdk.CreateMRec(MRecAdUnitId, sdk::MediationPosition::BottomLeft);
    sdk.SetMRecBackgroundColor(MRecAdUnitId, {0, 0, 0, 0});
    // A preload: unless a toggle has already asked for a show, the loaded rectangle stays hidden
    // until one does.
    LoadMrec();
}

// --- Menu interstitial ----------------------------------------------------------

void HomeScreen1::ShowInterstitial() {
    if (!InterstitialReady()) {
        if (auto* direct = DirectAdsManager::instance.Live()) direct->ShowInterstitial();
        else engine::LogError("HomeScreen1: no DirectAdsManager to take the interstitial; nothing is shown");
        return;
    }
    engine::LogError("GamePlay");
    if (watchAdPanel) watchAdPanel->SetActive(true);
    StartRoutine(Wait_advert0());
}

// Runs in real time, so stopped game time does not hold it up. The panel comes down about 2.1 s
// after the request, whether or not CallAd showed an ad.
engine::Routine HomeScreen1::Wait_advert0() {
    co_await engine::WaitRealtime{2.0f};
    CallAd();
    co_await engine::WaitRealtime{0.1f};
    if (watchAdPanel) watchAdPanel->SetActive(false);
}

void HomeScreen1::CallAd() {
    // An ad that expired during the wait is neither shown nor counted.
    if (!InterstitialReady()) return;
    sdk::mediation().ShowInterstitial(InterstitialAdUnitId);
    // Uses a counter, event and parameter name separate from the gameplay ones, so the two
    // interstitials are counted apart.
    CountShownInterstitial(game::keys::InterstitialCounterMenu, "InterstitialMainemnu", "InterstitialMainmenu",
                           "InterstitialCounetrMainMenu");
}

// --- Medium rectangle -------------------------------------------------------------

void HomeScreen1::ToggleMRecVisibility() {
    if (isAdShown) {
        HideMrec();
        return;
    }
    if (!isMrecLoaded) {
        engine::Log("🕓 MREC not loaded yet — will show when ready.");
        // Set before LoadMrec so that the result finds the request already pending. Another toggle
        // while waiting does not cancel it: it requests a new load and restarts the time-out.
        // HideMrec is what drops the request.
        showOnLoadRequest = true;
        LoadMrec();
        return;
    }
    engine::Log("▶️ Showing MREC...");
    ShowMrec();
}

// The pending request and the panels are cleared even when nothing is on screen, so a load still
// under way cannot pop up later. isMrecLoaded is kept, and the next toggle can show the rectangle
// without a new load.
void HomeScreen1::HideMrec() {
    if (isAdShown) {
        engine::Log("⏹️ Hiding MREC");
        sdk::mediation().HideMRec(MRecAdUnitId);
        isAdShown = false;
    }
    showOnLoadRequest = false;
    HideFallbackPanels();
}

void HomeScreen1::LoadMrec() {
    engine::Log("📢 Loading MREC...");
    // Cleared before the request, not after it, so that a quick loaded notification is not
    // overwritten.
    isMrecLoaded = false;
    sdk::mediation().LoadMRec(MRecAdUnitId);
    // One time-out runs at a time. An older one left running would measure from an earlier request
    // and could bring up the panels too soon.
    if (timeoutRoutine) StopRoutine(timeoutRoutine);
    timeoutRoutine = StartRoutine(MrecTimeout());
}

engine::Routine HomeScreen1::MrecTimeout() {
    co_await engine::WaitSeconds{mrecTimeout};
    // The routine drops its own handle once the wait is over, so LoadMrec and OnMrecLoaded do not
    // try to stop a time-out that has already run.
    timeoutRoutine = {};
    // Only reported: a load still under way may arrive later and is shown then if asked for.
    if (!isMrecLoaded) {
        engine::Log("⏰ MREC timeout → fallback (if any).");
        ShowFallbackPanels();
    }
}

// Takes the panels down first, so they and the rectangle do not share the place. Setting isAdShown
// makes the next toggle a hide.
void HomeScreen1::ShowMrec() {
    HideFallbackPanels();
    sdk::mediation().ShowMRec(MRecAdUnitId);
    isAdShown = true;
}

// The panels stand in for a medium rectangle the game has asked for and cannot
// have yet; with no show pending there is no place to fill.
void HomeScreen1::ShowFallbackPanels() {
    if (!showOnLoadRequest) return;
    for (const auto& panel : fallbackPanels)
        if (panel) panel->SetActive(true);
}

// Runs over every panel whether or not it was shown, and skips empty entries, so it can be called
// in any state.
void HomeScreen1::HideFallbackPanels() {
    for (const auto& panel : fallbackPanels)
        if (panel) panel->SetActive(false);
}

void HomeScreen1::OnMrecLoaded() {
    engine::Log("✅ MREC Loaded");
    retryAttempt = 0;
    isMrecLoaded = true;
    if (timeoutRoutine) {
        StopRoutine(timeoutRoutine);
        timeoutRoutine = {};
    }
    if (showOnLoadRequest) {
        engine::Log("📲 Showing MREC after load (from toggle request).");
        // The request is used up by one load. Later loads of the same unit then leave a rectangle
        // that HideMrec has hidden out of sight.
        showOnLoadRequest = false;
        ShowMrec();
    }
}

// Failure 1 retries after 1 << 1 = 2 s and failure 2 after 4 s; failure 3 stops and asks for the
// panels. The count stays above 2 until a load succeeds, so if a new toggle's load fails it goes
// straight to the panels with no retry.
void HomeScreen1::OnMrecLoadFailed(const std::string& errorCodeName) {
    engine::Log("❌ MREC failed with error code: " + errorCodeName);
    isMrecLoaded = false;
    ++retryAttempt;
    if (retryAttempt > 2) {
        // Only a new toggle requests the next load; a successful load resets the count.
        engine::Log("⚠️ Showing fallback panel after retries.");
        ShowFallbackPanels();
        return;
    }
    const float delay = static_cast<float>(1 << retryAttempt);
    char line[64];
    std::snprintf(line, sizeof line, "⏳ Retrying MREC in %.1fs...", static_cast<double>(delay));
    engine::Log(line);
    // LoadMrec restarts the time-out, so each retry gets the full mrecTimeout of its own.
    Invoke("LoadMrec", delay);
}

void HomeScreen1::OnMrecClicked() { engine::Log("🖱️ MREC ad clicked"); }

// Only logged; no reward or counter depends on this unit's revenue.
void HomeScreen1::OnMrecRevenuePaid() { engine::Log("💰 MREC ad revenue paid"); }

}  // namespace ads
