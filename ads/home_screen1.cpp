#include "ads/home_screen1.h"

#include <cstdio>

#include "ads/direct_ads_manager.h"
#include "ads/single_instance.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"

namespace ads {

CRADLE_REGISTER(HomeScreen1)

void HomeScreen1::reflect(engine::Reflection<HomeScreen1>& r) {
    r.field("MediationSdkKey", &HomeScreen1::MediationSdkKey)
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
        .op("LoadMrec", &HomeScreen1::LoadMrec);
}

void HomeScreen1::Awake() { ClaimInstance(*this); }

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

engine::Routine HomeScreen1::Wait_advert0() {
    co_await engine::WaitRealtime{2.0f};
    CallAd();
    co_await engine::WaitRealtime{0.1f};
    if (watchAdPanel) watchAdPanel->SetActive(false);
}

void HomeScreen1::CallAd() {
    // An ad that expired during the wait is neither shown nor counted.
    if (!InterstitialReady()) return;
    // The mediation network shows the interstitial of InterstitialAdUnitId here.
    const int count = game::keys::GetInt(game::keys::InterstitialCounterMenu) + 1;
    game::keys::Set(game::keys::InterstitialCounterMenu, count);
    engine::prefs().Save();
    sdk::analytics().LogEvent("InterstitialMainemnu", {{"Mode", "InterstitialMainmenu"},
                                                       {"InterstitialCounetrMainMenu", game::keys::Decimal(count)}});
}

// --- Medium rectangle -------------------------------------------------------------

void HomeScreen1::ToggleMRecVisibility() {
    if (isAdShown) {
        HideMrec();
        return;
    }
    if (!isMrecLoaded) {
        engine::Log("🕓 MREC not loaded yet — will show when ready.");
        showOnLoadRequest = true;
        LoadMrec();
        return;
    }
    engine::Log("▶️ Showing MREC...");
    ShowMrec();
}

void HomeScreen1::HideMrec() {
    if (isAdShown) {
        engine::Log("⏹️ Hiding MREC");
        // The mediation network hides the medium rectangle here.
        isAdShown = false;
    }
    showOnLoadRequest = false;
}

void HomeScreen1::LoadMrec() {
    engine::Log("📢 Loading MREC...");
    isMrecLoaded = false;
    // The mediation network loads the medium rectangle of MRecAdUnitId here.
    if (timeoutRoutine) StopRoutine(timeoutRoutine);
    timeoutRoutine = StartRoutine(MrecTimeout());
}

engine::Routine HomeScreen1::MrecTimeout() {
    co_await engine::WaitSeconds{mrecTimeout};
    timeoutRoutine = {};
    // Only reported: a load still under way may arrive later and is shown then if asked for.
    if (!isMrecLoaded) engine::Log("⏰ MREC timeout → fallback (if any).");
}

void HomeScreen1::ShowMrec() {
    // The mediation network shows the medium rectangle here.
    isAdShown = true;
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
        showOnLoadRequest = false;
        ShowMrec();
    }
}

void HomeScreen1::OnMrecLoadFailed(const std::string& errorCodeName) {
    engine::Log("❌ MREC failed with error code: " + errorCodeName);
    isMrecLoaded = false;
    ++retryAttempt;
    if (retryAttempt > 2) {
        // Only a new toggle requests the next load; a successful load resets the count.
        engine::Log("⚠️ Showing fallback panel after retries.");
        return;
    }
    const float delay = static_cast<float>(1 << retryAttempt);
    char line[64];
    std::snprintf(line, sizeof line, "⏳ Retrying MREC in %.1fs...", static_cast<double>(delay));
    engine::Log(line);
    Invoke("LoadMrec", delay);
}

void HomeScreen1::OnMrecClicked() { engine::Log("🖱️ MREC ad clicked"); }

void HomeScreen1::OnMrecRevenuePaid() { engine::Log("💰 MREC ad revenue paid"); }

}  // namespace ads
